// The session requests against the simulated administration hub: the user permission proves the
// log-in and brings the token with which the rules, the hot instruments and the notices are asked
// for, in that order; what they answer is kept as answered; failures are logged and change
// nothing; an answer that never comes leaves what was there. No password or token reaches the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HttpServiceImpl.h"
#include "LoopWait.h"
#include "PluginSuite.h"
#include "SimProcess.h"
#include "hostLib/LocalDB.h"
#include "hostLib/UserConfig.h"
#include "qvEngine/EventLoop.h"

namespace {

using qvEngine::RefPtr;
using std::chrono::milliseconds;

constexpr char kSessionUser[] = "trader01";
constexpr char kPassword[] = "dummy-login-password";
constexpr char kAccessKey[] = "DummyAccessKey00000000000000000000000000";
constexpr char kSessionToken[] = "dummy-session-token-7f3a";
constexpr milliseconds kSessionWait{20000};

class SessionFacts : public IHubFacts {
public:
    SHubFacts Current() const override {
        SHubFacts facts{"", 1001, "203.0.113.9", kSessionUser, 0, kPassword, kAccessKey};
        facts.WebToken = hostLib::UsrCommonConfig::Instance()->GetWenUserPermission().token;
        return facts;
    }
};

const char kPermission[] =
    R"([1002,10000,"dummy-session-token-7f3a",{"trade_master_priv":"Y","notification_priv":"N"},)"
    R"({"gender":"M","profile":"12","question_id":"4,9","secured":"Y"},)"
    R"({"minRefundCommission":300,"refundRate":0.01}])";
const char kRules[] =
    R"([1008,10000,{"enabled":1,"trade_rule_details":[{"variety":"rb","profit_upper_limit":50,)"
    R"("profit_lower_limit":10,"loss_upper_limit":20,"loss_lower_limit":5,"diff":0,)"
    R"("edit_enabled":1},{"variety":"cu","fixed_volume":2,"fixed_volume_enabled":1}]}])";
const char kOtherRules[] =
    R"([1008,10000,{"enabled":0,"trade_rule_details":[{"variety":"ag","diff":3}]}])";
const char kNotices[] = R"([3003,10000,[{"id":5,"title":"五","content":"内容","postedAt":2000000},)"
                        R"({"id":6,"title":"六","postedAt":3000000}]])";
const char kHot[] = R"([3004,10000,["rb2501",7,"IF2412"]])";

class SessionE2eTest : public ::testing::Test {
protected:
    void SetUp() override {
        qvEngine::MainLoop();
        folder_ = std::filesystem::temp_directory_path() /
                  ("session_e2e_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        hostLib::CLocalDB::SetStorePath((folder_ / "local.db").string());
        node_.SetFacts(std::make_unique<SessionFacts>());
        // The rules as the user configuration gave them at log-in, with a recorded stop.
        qvEngine::TradeRule& rule = node_.GetTradeRule();
        rule.Enabled = true;
        rule.Details["zn"].Variety = "zn";
        rule.Stops["rb2501"] = {40, 12};
        before_ = rule;
    }
    void TearDown() override {
        node_.Release();
        hostLib::UsrCommonConfig::Release();
        hostLib::CLocalDB::SetStorePath("");
        std::filesystem::remove_all(folder_);
    }

    // The hub with its answers scripted per code (n-th request, n-th answer; the last repeats).
    std::unique_ptr<qvsim::CSimProcess> Serve(const std::string& script) {
        const std::string path = (folder_ / "script.json").string();
        std::ofstream(path) << script;
        std::string error;
        auto hub = qvsim::CSimProcess::Start(
            "admin_hub.py", {"--user", kSessionUser, "--password", kPassword, "--script", path},
            &error);
        EXPECT_TRUE(hub) << error;
        if (hub) {
            node_.SetAdminServer("127.0.0.1", hub->Port());
            SWebLimits limits;
            limits.ConnectTimeout = milliseconds(15000);
            limits.Deadline = milliseconds(15000);
            node_.SetLimits(limits);
        }
        return hub;
    }

    // Runs the loop until the hub recorded `count` requests and every socket is idle.
    bool WaitForRequests(qvsim::CSimProcess& hub, size_t count, bool held = false) {
        return qvsim::RunLoopUntil(
            [&] {
                if (hub.Records("request").size() < count) {
                    return false;
                }
                size_t busy = 0;
                for (size_t k = 0; k < node_.PoolSize(); ++k) {
                    busy += node_.PooledSocket(k)->State() != LINKSTATE_CLOSED ? 1 : 0;
                }
                return busy == (held ? 1u : 0u);
            },
            kSessionWait);
    }

    // The codes the hub received, in order of their connections (on loopback the hub accepts them
    // in the order the node connected).
    static std::vector<int> Codes(const qvsim::CSimProcess& hub) {
        std::vector<Json::Value> requests = hub.Records("request");
        std::stable_sort(requests.begin(), requests.end(), [](const auto& a, const auto& b) {
            return a["conn"].asInt() < b["conn"].asInt();
        });
        std::vector<int> codes;
        for (const Json::Value& request : requests) {
            codes.push_back(request["code"].asInt());
        }
        return codes;
    }

    // The requests the pooled sockets carry, in pool order: a socket takes the next request once
    // it is idle, and the permission's socket is idle again before its answer is handled.
    std::vector<int> PooledCodes() const {
        std::vector<int> codes;
        for (size_t k = 0; k < node_.PoolSize(); ++k) {
            const IHttpCommand* request = node_.PooledSocket(k)->Request();
            codes.push_back(request != nullptr ? request->RequestCode() : 0);
        }
        return codes;
    }

    std::filesystem::path folder_;
    CHttpServiceImpl node_;
    qvEngine::TradeRule before_;
};

TEST_F(SessionE2eTest, PermissionThenRulesHotInstrumentsAndNoticesWithTheNewToken) {
    // The store holds notice 5 already read and notice 4 (posted at 2500 s).
    std::vector<RefPtr<SysNotice>> stored(2);
    for (auto& notice : stored) {
        notice = new SysNotice;
    }
    stored[0]->Id = 5;
    stored[0]->Unread = 0;
    stored[1]->Id = 4;
    stored[1]->PostedAt = 2500;
    stored[1]->Unread = 3;
    ASSERT_EQ(hostLib::CLocalDB::StoreNotices(kSessionUser, stored, 1), 1);

    auto hub = Serve(std::string("{\"1002\":[") + kPermission + "],\"1008\":[" + kRules + "," +
                     kOtherRules + "],\"3003\":[" + kNotices + "],\"3004\":[" + kHot + "]}");
    ASSERT_TRUE(hub);
    node_.QueryUserPermission();
    ASSERT_TRUE(WaitForRequests(*hub, 4)) << hub->Stderr();
    EXPECT_EQ(PooledCodes(), (std::vector<int>{1008, 3004, 3003}));
    EXPECT_EQ(Codes(*hub), (std::vector<int>{1002, 1008, 3004, 3003}));
    std::vector<Json::Value> requests = hub->Records("request");
    ASSERT_EQ(requests.size(), 4u);
    // The follow-ups in the order they were sent (the hub may take them in any order).
    auto rank = [](const Json::Value& request) {
        const int code = request["code"].asInt();
        return code == 1008 ? 0 : code == 3004 ? 1 : 2;
    };
    std::stable_sort(requests.begin() + 1, requests.end(),
                     [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
    Json::Value keys(Json::arrayValue);
    for (const char* key : {"password", "requestCode", "username", "vendor", "vendor_key"}) {
        keys.append(key);
    }
    EXPECT_EQ(requests[0]["keys"], keys);
    EXPECT_EQ(requests[0]["values"]["username"].asString(), kSessionUser);
    EXPECT_EQ(requests[0]["values"]["vendor"].asString(), "TRVK");
    for (size_t k = 0; k < requests.size(); ++k) {
        EXPECT_EQ(requests[k]["result"].asInt(), 10000) << k;
        // The follow-ups carry the token the permission answer issued.
        EXPECT_EQ(requests[k]["token_of"].asInt(), k == 0 ? 0 : 1) << k;
    }
    EXPECT_EQ(requests[3]["values"]["pageNum"].asString(), "0");
    EXPECT_EQ(requests[3]["values"]["rowCount"].asString(), "20");
    ASSERT_TRUE(qvsim::RunLoopUntil([&] { return node_.GetNotices().size() == 3; }, kSessionWait));

    const hostLib::UserPermissionInfo permission =
        hostLib::UsrCommonConfig::Instance()->GetWenUserPermission();
    EXPECT_EQ(permission.token, kSessionToken);
    EXPECT_EQ(permission.trade_master_priv, 1);
    EXPECT_EQ(permission.notification_priv, 0);
    EXPECT_EQ(permission.profile, 12);
    EXPECT_EQ(permission.gender, 1);
    EXPECT_EQ(permission.secured, 1);
    EXPECT_EQ(permission.question_id, (std::vector<int>{4, 9, 9}));
    EXPECT_EQ(permission.minRefundCommission, 300);
    EXPECT_EQ(permission.refundRate, 0.01);

    const qvEngine::TradeRule& rule = node_.GetTradeRule();
    EXPECT_TRUE(rule.Enabled);
    ASSERT_EQ(rule.Details.size(), 2u);
    EXPECT_EQ(rule.Details.at("rb").ProfitUpperLimit, 50);
    EXPECT_TRUE(rule.Details.at("cu").FixedVolumeEnabled);
    EXPECT_EQ(rule.Stops, before_.Stops);

    EXPECT_EQ(hostLib::UsrCommonConfig::Instance()->GetHotInstruments(),
              (std::vector<std::string>{"rb2501", "IF2412"}));

    std::vector<std::tuple<int, int, int, std::string>> notices;
    for (const auto& notice : node_.GetNotices()) {
        notices.emplace_back(notice->Id, notice->PostedAt, notice->Unread, notice->Title);
    }
    EXPECT_EQ(notices, (std::vector<std::tuple<int, int, int, std::string>>{
                           {6, 3000, 1, "六"}, {4, 2500, 3, ""}, {5, 2000, 0, "五"}}));
    // The merged list goes to the store only when asked.
    ASSERT_EQ(node_.StoreNotices(), 1);
    std::vector<RefPtr<SysNotice>> reread;
    unsigned storedAt = 0;
    ASSERT_EQ(hostLib::CLocalDB::GetNotices(kSessionUser, reread, storedAt), 1);
    ASSERT_EQ(reread.size(), 3u);
    EXPECT_EQ(reread[0]->Id, 6);
    EXPECT_EQ(reread[2]->Content, "内容");

    // A second rule answer replaces the flag and the details; the stops stay.
    node_.GetTradeRule().Stops["ag2506"] = {9, 3};
    const auto stops = node_.GetTradeRule().Stops;
    node_.QueryTradeRuleOfBehaviorControl();
    ASSERT_TRUE(WaitForRequests(*hub, 5));
    EXPECT_FALSE(node_.GetTradeRule().Enabled);
    ASSERT_EQ(node_.GetTradeRule().Details.size(), 1u);
    EXPECT_EQ(node_.GetTradeRule().Details.at("ag").Diff, 3);
    EXPECT_EQ(node_.GetTradeRule().Stops, stops);

    // The exit confirmation proves the log-in and carries the token.
    node_.ConfirmExit();
    ASSERT_TRUE(WaitForRequests(*hub, 6));
    const Json::Value exit = hub->Records("request").back();
    EXPECT_EQ(exit["code"].asInt(), 1003);
    EXPECT_EQ(exit["result"].asInt(), 10000);
    EXPECT_EQ(exit["token_of"].asInt(), 1);

    const std::string log = qvsim::EventLogText();
    for (const char* secret : {kPassword, kSessionToken, kAccessKey}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    }
}

TEST_F(SessionE2eTest, FailuresAreLoggedAndChangeNothing) {
    const std::string refusals =
        R"(,"1008":[[1008,10001,"规则暂停 %1"]],"3003":[[3003,10001,"通知暂停"]],)"
        R"("3004":[[3004,10001,"热门暂停"]],"1003":[[1003,10001,"退出异常"]]})";
    auto hub =
        Serve(std::string("{\"1002\":[[1002,10001,\"权限暂停\"],") + kPermission + "]" + refusals);
    ASSERT_TRUE(hub);
    hostLib::UserPermissionInfo permission;
    permission.token = "earlier";
    hostLib::UsrCommonConfig::Instance()->SetWebUserPermission(permission);

    node_.QueryUserPermission();
    ASSERT_TRUE(WaitForRequests(*hub, 1));
    // A refused permission sends nothing further and keeps the record.
    ASSERT_FALSE(
        qvsim::RunLoopUntil([&] { return hub->Records("request").size() > 1; }, milliseconds(300)));
    EXPECT_EQ(hostLib::UsrCommonConfig::Instance()->GetWenUserPermission().token, "earlier");

    node_.QueryUserPermission();
    ASSERT_TRUE(WaitForRequests(*hub, 5));
    node_.ConfirmExit();
    ASSERT_TRUE(WaitForRequests(*hub, 6));
    EXPECT_EQ(Codes(*hub), (std::vector<int>{1002, 1002, 1008, 3004, 3003, 1003}));
    EXPECT_EQ(node_.GetTradeRule(), before_);
    EXPECT_TRUE(node_.GetNotices().empty());
    EXPECT_TRUE(hostLib::UsrCommonConfig::Instance()->GetHotInstruments().empty());

    const std::string log = qvsim::EventLogText();
    for (const char* line :
         {"[Web端] 获取用户权限失败权限暂停", "[HTTP] 行为控制相关贸易规则获取失败规则暂停 %1",
          "获取系统通知失败通知暂停", "获取热门合约失败热门暂停",
          "[HTTP] 程序退出请求异常退出异常"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
}

TEST_F(SessionE2eTest, ARuleAnswerThatNeverComesLeavesTheRulesOfTheUserConfiguration) {
    auto hub = Serve(std::string("{\"1002\":[") + kPermission + R"(],"1008":["hold"],"3003":[)" +
                     kNotices + "],\"3004\":[" + kHot + "]}");
    ASSERT_TRUE(hub);
    node_.QueryUserPermission();
    ASSERT_TRUE(WaitForRequests(*hub, 4, true));
    ASSERT_TRUE(qvsim::RunLoopUntil([&] { return node_.GetNotices().size() == 2; }, kSessionWait));
    EXPECT_EQ(node_.GetTradeRule(), before_);
    EXPECT_EQ(hostLib::UsrCommonConfig::Instance()->GetHotInstruments().size(), 2u);
}

}  // namespace
