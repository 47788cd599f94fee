#include <gtest/gtest.h>
#include <sys/stat.h>

#include <limits>

#include "TestSupport.h"
#include "hostLib/AtomicFile.h"
#include "hostLib/LocalDB.h"
#include "hostLib/UserConfig.h"
#include "qvEngine/Dir.h"

namespace {

using namespace hostLib;
using namespace hostLib::test;
using qvEngine::ClientLoginInfo;
using qvEngine::RefPtr;

class LocalDBTest : public StoreTest {};

TEST_F(LocalDBTest, LoginSettingsSurviveARestartAndTheProxyPasswordStaysOutOfTheDatabase) {
    ClientLoginInfo info;
    EXPECT_EQ(CLocalDB::GetClientLoginInfo(info), 0);  // nothing stored yet
    info.LoginOk = 0;
    info.ProxyEnabled = 1;
    info.ProxyHost = "10.1.1.1";
    info.ProxyPort = 1080;
    info.ProxyUser = "puser";
    info.ProxyPassword = "proxy-secret-value";
    info.Line = 0;
    info.Servers["Trade"] = {"认证", "1.1.1.1", 11, "2.2.2.2", 22};
    info.HeartbeatInterval = 15000;
    info.ServerHeartbeat = 1;
    info.UpdateServer = "upd.local";
    info.UpdatePort = 9;
    info.ExtraMap["k"] = {"t", 3, {"a"}};
    info.ExtraPairs = {{"x", "y"}};
    info.Account.UserName = "alice";
    info.Account.LiveUserName = "alice";
    info.Account.HideUserName = 1;
    info.Account.UiName = "ProUI";
    info.Account.ClientKind = "普通客户端";
    info.Account.Mode = 1;
    ASSERT_EQ(CLocalDB::StoreClientLoginInfo(info), 1);
    ASSERT_EQ(CLocalDB::StoreAutoUpdate(1), 1);
    Restart();

    ClientLoginInfo loaded;
    ASSERT_EQ(CLocalDB::GetClientLoginInfo(loaded), 1);
    EXPECT_EQ(loaded.LoginOk, 0);
    EXPECT_EQ(loaded.Proxy.Host, "10.1.1.1");
    EXPECT_EQ(loaded.Proxy.Password, "proxy-secret-value");
    EXPECT_EQ(loaded.Line, 0);
    EXPECT_EQ(loaded.Servers["Trade"].CtcPort, 22);
    EXPECT_EQ(loaded.Servers["Trade"].Name, "认证");
    EXPECT_EQ(loaded.HeartbeatFlag, 1);
    EXPECT_EQ(loaded.Server, "upd.local");
    EXPECT_EQ(loaded.AutoUpdate, 1);
    EXPECT_EQ(loaded.ExtraMap["k"].List, std::vector<std::string>{"a"});
    EXPECT_EQ(loaded.ExtraPairs.size(), 1u);
    EXPECT_EQ(loaded.Account.ProtectAccount, 1);
    EXPECT_EQ(loaded.Account.UiName, "ProUI");
    EXPECT_EQ(loaded.Account.ClientKind, "普通客户端");

    // The admin settings are apart from the investor's.
    ClientLoginInfo admin;
    EXPECT_EQ(CLocalDB::GetAdminClientLoginInfo(admin), 0);

    std::string db;
    ASSERT_TRUE(ReadWholeFile(CLocalDB::StorePath(), db));
    EXPECT_EQ(db.find("proxy-secret-value"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(stat((scratch.path() + "/config/proxy.secret").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(CLocalDB::StorePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Every field of the log-in settings, edge values included, comes back from the store as it went
// in (the two kinds of settings each with their own proxy password).
TEST_F(LocalDBTest, EveryLogInFieldReadsBack) {
    ClientLoginInfo info;
    info.LoginOk = 0;
    info.Proxy = {1, "proxy.test", 65535, "puser", std::string("pass\0word \xff", 12)};
    info.ExtraText = "中文\n\"text\"";
    info.Line = 0;
    info.Servers = {{"Trade", {"认证", "1.1.1.1", 11, "2.2.2.2", 22}}, {"", {}}};
    info.HeartbeatInterval = std::numeric_limits<int>::max();
    info.HeartbeatFlag = -1;
    info.Server = "upd.local";
    info.Port = std::numeric_limits<int>::min();
    info.AutoUpdate = 1;
    info.ExtraMap = {{"k", {"t", 3, {"a", ""}}}, {"empty", {}}};
    info.ExtraPairs = {{"x", "y"}, {"", ""}};
    info.ExtraValue = 0;
    info.Account.UserName = "alice";
    info.Account.SimulatedUserName = "alice-sim";
    info.Account.LiveUserName = "alice-live";
    info.Account.ProtectAccount = 1;
    info.Account.Remember = 1;
    info.Account.UiName = "ProUI";
    info.Account.ClientVersion = "2.0.2.0";
    info.Account.ClientKind = "普通客户端";
    info.Account.Reserved1 = -5;
    info.Account.Reserved2 = 6;
    info.Account.Mode = 1;
    ClientLoginInfo admin = info;
    admin.Proxy.Password = "admin-proxy-password";
    admin.Account.UserName = "root";
    ASSERT_EQ(CLocalDB::StoreClientLoginInfo(info), 1);
    ASSERT_EQ(CLocalDB::StoreAdminClientLoginInfo(admin), 1);
    ASSERT_EQ(CLocalDB::StoreAutoUpdate(1), 1);
    Restart();

    ClientLoginInfo loaded;
    ClientLoginInfo loadedAdmin;
    ASSERT_EQ(CLocalDB::GetClientLoginInfo(loaded), 1);
    ASSERT_EQ(CLocalDB::GetAdminClientLoginInfo(loadedAdmin), 1);
    EXPECT_TRUE(static_cast<const qvEngine::ClientLoginFields&>(loaded) == info);
    EXPECT_TRUE(static_cast<const qvEngine::LoginAccountFields&>(loaded.Account) == info.Account);
    EXPECT_TRUE(static_cast<const qvEngine::ClientLoginFields&>(loadedAdmin) == admin);
    EXPECT_TRUE(static_cast<const qvEngine::LoginAccountFields&>(loadedAdmin.Account) ==
                admin.Account);
}

TEST_F(LocalDBTest, NewStoreListsTheDefaultUiModule) {
    std::vector<UIDescription> list;
    ASSERT_EQ(CLocalDB::GetUIInfo(list), 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Key, "NormalUI");
}

TEST_F(LocalDBTest, DealsAreKeptByInstrumentAndDay) {
    std::vector<RefPtr<SDealInfo>> deals;
    for (int i = 0; i < 3; ++i) {
        RefPtr<SDealInfo> d = new SDealInfo;
        d->TradingDay = i < 2 ? 20240102 : 20240103;
        d->Time = 100 - i;
        d->Price = 3500 + i;
        d->Volume = i + 1;
        deals.push_back(d);
    }
    ASSERT_EQ(CLocalDB::StoreDealMarketData("rb2405", deals), 1);
    // A code that tries to break out of its SQL text is only a code.
    ASSERT_EQ(CLocalDB::StoreDealMarketData("x'); DROP TABLE deals; --", deals), 1);
    Restart();
    std::set<unsigned long> stored;
    ASSERT_EQ(CLocalDB::HasDealMarketData("rb2405", {20240101, 20240102, 20240103}, stored), 1);
    EXPECT_EQ(stored, (std::set<unsigned long>{20240102, 20240103}));
    CLocalDB::HasDealMarketData("cu2405", {20240102}, stored);
    EXPECT_TRUE(stored.empty());
    std::vector<RefPtr<SDealInfo>> read;
    ASSERT_EQ(CLocalDB::GetDealMarketData("rb2405", 20240102, read), 1);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0]->Time, 99);  // time order
    EXPECT_EQ(read[1]->Price, 3500);
}

TEST_F(LocalDBTest, NoticesAreReplacedPerUser) {
    std::vector<RefPtr<SysNotice>> notices;
    for (int id : {5, 4}) {
        RefPtr<SysNotice> n = new SysNotice;
        n->Id = id;
        n->Title = "通知" + std::to_string(id);
        n->PostedAt = id * 100;
        n->Unread = id == 5 ? 0 : 1;
        notices.push_back(n);
    }
    ASSERT_EQ(CLocalDB::StoreNotices("alice", notices, 1234), 1);
    ASSERT_EQ(CLocalDB::StoreNotices("bob", {notices[0]}, 99), 1);
    Restart();
    std::vector<RefPtr<SysNotice>> read;
    unsigned storedAt = 0;
    ASSERT_EQ(CLocalDB::GetNotices("alice", read, storedAt), 1);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(storedAt, 1234u);
    EXPECT_EQ(read[0]->Id, 5);
    EXPECT_EQ(read[0]->Unread, 0);
    EXPECT_EQ(read[1]->Title, "通知4");
    CLocalDB::StoreNotices("alice", {}, 2000);
    CLocalDB::GetNotices("alice", read, storedAt);
    EXPECT_TRUE(read.empty());
    CLocalDB::GetNotices("bob", read, storedAt);
    EXPECT_EQ(read.size(), 1u);
}

TEST_F(LocalDBTest, UnusableStoreFailsCleanly) {
    CLocalDB::SetStorePath(scratch.path() + "/not-a-folder/x/local.db");
    ASSERT_TRUE(WriteFileAtomically(scratch.path() + "/not-a-folder", "file"));
    ClientLoginInfo info;
    EXPECT_EQ(CLocalDB::StoreClientLoginInfo(info), 0);
    EXPECT_EQ(CLocalDB::GetClientLoginInfo(info), 0);
    std::vector<UIDescription> list;
    EXPECT_EQ(CLocalDB::GetUIInfo(list), 0);
    EXPECT_GE(log.Errors(), 1u);
}

}  // namespace
