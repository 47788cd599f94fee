#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>

#include "TestSupport.h"
#include "hostLib/AtomicFile.h"
#include "hostLib/LocalDB.h"
#include "hostLib/UserConfig.h"
#include "qvEngine/Dir.h"

namespace {

using namespace hostLib;
using namespace hostLib::test;

class UserConfigTest : public StoreTest {
protected:
    qvEngine::TradeRule SampleRule() {
        qvEngine::TradeRule rule;
        rule.Enabled = true;
        qvEngine::TradeRuleDetail d;
        d.Variety = "rb";
        d.ProfitUpperLimit = 30;
        d.Diff = -5;
        d.FixedVolume = 2;
        d.EditEnabled = true;
        rule.Details["rb"] = d;
        rule.Stops["rb2405"] = {12, -7};
        return rule;
    }
};

TEST_F(UserConfigTest, RuleAndHotInstrumentsSurviveARestart) {
    // The session host's order: the rule is loaded during log-in, the file is named afterwards.
    qvEngine::TradeRule rule;
    UsrCommonConfig::Init();
    UsrCommonConfig::Instance()->LoadTradeRule(rule);
    EXPECT_FALSE(rule.Enabled);
    rule = SampleRule();
    UsrCommonConfig::Instance()->AddHotInstrument("rb2405");
    UsrCommonConfig::Instance()->AddHotInstrument("rb2405");
    UsrCommonConfig::Instance()->LoadUserConfig();
    CLocalDB::SetUserConfigFileName("alice_NormalUI");
    ASSERT_EQ(UsrCommonConfig::Instance()->StoreUserConfig(), 1);
    struct stat st {};
    ASSERT_EQ(stat(UsrCommonConfig::Instance()->FilePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    Restart();

    qvEngine::TradeRule reloaded;
    UsrCommonConfig::Instance()->LoadTradeRule(reloaded);  // no file named yet in this process
    EXPECT_TRUE(reloaded.Stops.empty());
    CLocalDB::SetUserConfigFileName("alice_NormalUI");  // naming it brings the stored stops in
    EXPECT_EQ(reloaded.Stops, SampleRule().Stops);
    EXPECT_EQ(UsrCommonConfig::Instance()->GetHotInstruments(), std::vector<std::string>{"rb2405"});
    EXPECT_EQ(CLocalDB::GetUserConfigFileName(), "alice_NormalUI");

    qvEngine::TradeRule fromFile;
    UsrCommonConfig::Instance()->LoadTradeRule(fromFile);
    EXPECT_EQ(fromFile, SampleRule());
}

TEST_F(UserConfigTest, FileNamesCannotLeaveTheUsersFolder) {
    CLocalDB::SetUserConfigFileName("../../etc/passwd_x");
    const std::filesystem::path path = UsrCommonConfig::Instance()->FilePath();
    EXPECT_EQ(path.parent_path(), std::filesystem::path(scratch.path() + "/config/users"));
    EXPECT_EQ(UsrCommonConfig::Instance()->StoreUserConfig(), 1);
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(UserConfigTest, HalfWrittenFileNeverReplacesAGoodOne) {
    qvEngine::TradeRule rule = SampleRule();
    CLocalDB::SetUserConfigFileName("bob_NormalUI");
    UsrCommonConfig::Instance()->LoadTradeRule(rule);
    rule = SampleRule();
    ASSERT_EQ(UsrCommonConfig::Instance()->StoreUserConfig(), 1);
    const std::string path = UsrCommonConfig::Instance()->FilePath();
    std::string good;
    ASSERT_TRUE(ReadWholeFile(path, good));

    // A much larger configuration whose write is cut off by a file-size limit.
    for (int i = 0; i < 2000; ++i) {
        rule.Stops["instrument" + std::to_string(i)] = {i, -i};
    }
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    small.rlim_cur = good.size() + 64;
    auto previous = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int stored = UsrCommonConfig::Instance()->StoreUserConfig();
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(stored, 0);

    std::string after;
    ASSERT_TRUE(ReadWholeFile(path, after));
    EXPECT_EQ(after, good);
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
        EXPECT_EQ(entry.path().string(), path) << "left behind";
    }
    Restart();
    qvEngine::TradeRule reloaded;
    CLocalDB::SetUserConfigFileName("bob_NormalUI");
    UsrCommonConfig::Instance()->LoadTradeRule(reloaded);
    EXPECT_EQ(reloaded, SampleRule());
}

TEST_F(UserConfigTest, BrokenFileKeepsDefaultsAndIsReported) {
    ASSERT_TRUE(WriteFileAtomically(scratch.path() + "/config/users/carol_NormalUI.json",
                                    "{\"trade_rule\": [1,"));
    CLocalDB::SetUserConfigFileName("carol_NormalUI");
    qvEngine::TradeRule rule;
    UsrCommonConfig::Instance()->LoadTradeRule(rule);
    EXPECT_EQ(rule, qvEngine::TradeRule());
    EXPECT_GE(log.Errors(), 1u);
}

TEST_F(UserConfigTest, PermissionRecordLivesInMemoryOnly) {
    UserPermissionInfo fresh = UsrCommonConfig::Instance()->GetWenUserPermission();
    EXPECT_EQ(fresh.profile, -1);
    EXPECT_EQ(fresh.refundRate, -1.0);
    UserPermissionInfo info;
    info.token = "web-token-123";
    info.notification_priv = 1;
    UsrCommonConfig::Instance()->SetWebUserPermission(info);
    CLocalDB::SetUserConfigFileName("dave_NormalUI");
    ASSERT_EQ(UsrCommonConfig::Instance()->StoreUserConfig(), 1);
    std::string text;
    ASSERT_TRUE(ReadWholeFile(UsrCommonConfig::Instance()->FilePath(), text));
    EXPECT_EQ(text.find("web-token-123"), std::string::npos);
    EXPECT_EQ(UsrCommonConfig::Instance()->GetWenUserPermission().notification_priv, 1);
}

}  // namespace
