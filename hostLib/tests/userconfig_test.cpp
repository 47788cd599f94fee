#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <memory>

#include <filesystem>
#include <limits>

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
    for (const char* folder : {"/config", "/config/users"}) {  // made by the store
        ASSERT_EQ(stat((scratch.path() + folder).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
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

TEST_F(UserConfigTest, ASwitchOfUserStartsFromDefaultsThenReadsTheNewUsersFile) {
    // Alice's limits and stops, stored in an earlier run.
    qvEngine::TradeRule rule;  // the rule object that LoadTradeRule binds
    CLocalDB::SetUserConfigFileName("alice_NormalUI");
    UsrCommonConfig::Instance()->LoadTradeRule(rule);
    rule = SampleRule();
    UsrCommonConfig::Instance()->AddHotInstrument("rb2405");
    ASSERT_EQ(UsrCommonConfig::Instance()->StoreUserConfig(), 1);
    const std::string aliceFile = UsrCommonConfig::Instance()->FilePath();
    Restart();

    // This run: Alice logs in and gets them.
    rule = qvEngine::TradeRule();
    UsrCommonConfig::Instance()->LoadTradeRule(rule);
    CLocalDB::SetUserConfigFileName("alice_NormalUI");
    qvEngine::TradeRule alices;
    UsrCommonConfig::Instance()->LoadTradeRule(alices);
    ASSERT_EQ(alices, SampleRule());
    UsrCommonConfig::Instance()->LoadTradeRule(rule);

    // Bob logs in in the same process and has no file yet; the rule is loaded during the log-in,
    // the file named afterwards.
    UsrCommonConfig::Instance()->LoadTradeRule(rule);
    CLocalDB::SetUserConfigFileName("bob_NormalUI");
    EXPECT_EQ(rule, qvEngine::TradeRule());
    EXPECT_TRUE(UsrCommonConfig::Instance()->GetHotInstruments().empty());
    qvEngine::TradeRule bobs = SampleRule();
    UsrCommonConfig::Instance()->LoadTradeRule(bobs);
    EXPECT_EQ(bobs, qvEngine::TradeRule());
    ASSERT_EQ(UsrCommonConfig::Instance()->StoreUserConfig(), 1);
    std::string text;
    ASSERT_TRUE(ReadWholeFile(UsrCommonConfig::Instance()->FilePath(), text));
    EXPECT_EQ(text.find("rb"), std::string::npos) << text;

    // Back to Alice: her own state again, and her file untouched by Bob's session.
    bobs.Stops["cu2406"] = {1, 2};  // the object bound last
    CLocalDB::SetUserConfigFileName("alice_NormalUI");
    EXPECT_EQ(bobs, SampleRule());
    EXPECT_EQ(UsrCommonConfig::Instance()->GetHotInstruments(), std::vector<std::string>{"rb2405"});
    std::string alice;
    ASSERT_TRUE(ReadWholeFile(aliceFile, alice));
    EXPECT_EQ(alice.find("cu2406"), std::string::npos);
}

TEST_F(UserConfigTest, EveryRuleFieldAndUnknownKeysSurviveAStore) {
    const std::string path = scratch.path() + "/config/users/erin_NormalUI.json";
    ASSERT_TRUE(
        WriteFileAtomically(path, R"({"newer_program":{"k":[1,2]},"hot_instruments":["x"]})"));
    qvEngine::TradeRule rule;
    CLocalDB::SetUserConfigFileName("erin_NormalUI");
    UsrCommonConfig::Instance()->LoadTradeRule(rule);
    rule.Enabled = true;
    qvEngine::TradeRuleDetail d;
    d.Variety = "中文";
    d.ProfitUpperLimit = std::numeric_limits<int64_t>::max();
    d.ProfitLowerLimit = std::numeric_limits<int64_t>::min();
    d.LossUpperLimit = 3;
    d.LossLowerLimit = -4;
    d.Diff = 5;
    d.FixedProfitLimit = 6;
    d.FixedLossLimit = 7;
    d.FixedVolume = std::numeric_limits<int>::min();
    d.DiffEnabled = d.FixedLimitEnabled = d.EditEnabled = d.FixedVolumeEnabled = true;
    rule.Details[""] = d;
    rule.Details["rb"] = qvEngine::TradeRuleDetail();
    rule.Stops = {{"rb2405", {std::numeric_limits<int64_t>::min(), 0}}, {"", {1, -1}}};
    const qvEngine::TradeRule stored = rule;
    ASSERT_EQ(UsrCommonConfig::Instance()->StoreUserConfig(), 1);
    Restart();

    CLocalDB::SetUserConfigFileName("erin_NormalUI");
    qvEngine::TradeRule reloaded;
    UsrCommonConfig::Instance()->LoadTradeRule(reloaded);
    EXPECT_EQ(reloaded, stored);
    EXPECT_EQ(UsrCommonConfig::Instance()->GetHotInstruments(), std::vector<std::string>{"x"});
    std::string text;
    ASSERT_TRUE(ReadWholeFile(path, text));
    EXPECT_NE(text.find(R"("newer_program":{"k":[1,2]})"), std::string::npos) << text;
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

// The owner of the bound rule lets it go before it is freed: a store afterwards writes the state
// the rule had then, and never reads the freed object. Letting go of another object changes
// nothing.
TEST_F(UserConfigTest, ARuleLetGoByItsOwnerIsStoredAsItWas) {
    CLocalDB::SetUserConfigFileName("carol_NormalUI");
    auto rule = std::make_unique<qvEngine::TradeRule>();
    UsrCommonConfig::Instance()->LoadTradeRule(*rule);
    qvEngine::TradeRule other;
    UsrCommonConfig::Instance()->UnbindTradeRule(other);
    *rule = SampleRule();
    UsrCommonConfig::Instance()->UnbindTradeRule(*rule);
    rule->Stops.clear();  // after it was let go: not stored
    rule.reset();
    ASSERT_EQ(UsrCommonConfig::Instance()->StoreUserConfig(), 1);
    Restart();
    CLocalDB::SetUserConfigFileName("carol_NormalUI");
    qvEngine::TradeRule reloaded;
    UsrCommonConfig::Instance()->LoadTradeRule(reloaded);
    EXPECT_EQ(reloaded, SampleRule());
}

}  // namespace
