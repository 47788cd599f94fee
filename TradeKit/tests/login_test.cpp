// The log-in sequence over scripted nodes: every step it takes and where each failure ends it,
// what the listener hears, and that an earlier attempt's answer never moves a later attempt on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FakeNodes.h"
#include "ScriptedNodes.h"
#include "TradeKit/LoginSession.h"
#include "host/LibraryObjects.h"
#include "network/NetworkMgr.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/session/AuthenInfo.h"
#include "qvStrategy/StrategyResults.h"

namespace {

using namespace tradeKit;
using scripted::Journal;

constexpr int kInvestor = 880001;

class Listener : public ILoginListener {
public:
    void OnLoginStatus(int state, int progress, const std::string& text) override {
        notes.push_back(std::to_string(state) + " " + std::to_string(progress) + " " + text);
    }
    std::vector<std::string> notes;
};

class LoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateNetworkMgrOn(w_.dispatcher);
        w_.core.AddNode(NODE_CLIENT_MISC, &misc_);
        w_.core.AddNode(NODE_STRATEGY, &strategy_);
        w_.network.GetMandatoryInfo()->InvestorId = kInvestor;
        w_.base.settings.HeartbeatFlag = 0;
        w_.base.settings.HeartbeatInterval = 20000;
        CreateStrategyBusiness();
    }
    void TearDown() override {
        DestroyLibraryObjects();
        w_.core.RemoveNode(&strategy_);
        w_.core.RemoveNode(&misc_);
    }

    void Authenticated(int result, bool tradeServer = true) {
        w_.network.GetServerList()->Trade.clear();
        if (tradeServer) {
            w_.network.GetServerList()->Trade = {{"10.0.0.1", 7001}};
        }
        w_.network.GetServerList()->Market = {{"10.0.0.2", 7002}};
        w_.network.GetServerList()->MarketDown = {{"10.0.0.3", 7003}};
        SAuthenInfo info;
        info.Result = result;
        info.Text = result == AUTHEN_PASSED ? "验证通过" : "密码错误";
        ASSERT_NE(w_.base.authen_observer, nullptr);
        w_.base.authen_observer->Update(&info);
    }
    void GatewayAnswer(int result) {
        qvEngine::SBasicFeedback feedback;
        feedback.code = 9;
        feedback.result = result;
        feedback.text = "网关拒绝";
        auto* observer =
            dynamic_cast<qvEngine::IBasicFeedbackObserver*>(w_.trader.gateway_observer);
        ASSERT_NE(observer, nullptr);
        observer->Update(feedback);
    }
    static void Loading(qvEngine::IObserver* observer, const std::string& text, int finished) {
        auto* loading = dynamic_cast<qvEngine::ILoadingObserver*>(observer);
        ASSERT_NE(loading, nullptr);
        qvEngine::SLoadingInfo info{text, finished != 0 ? 100 : 50, finished};
        loading->Update(info);
    }
    static void StrategiesAnswer(qvEngine::IObserver* observer, int error) {
        auto* feedback = dynamic_cast<qvEngine::IFeedbackObserver*>(observer);
        ASSERT_NE(feedback, nullptr);
        qvEngine::RefPtr<FeedbackParam> answer = new qvEngine::QryStrategyParam;
        answer->Code = 4001;
        answer->Error = error;
        answer->Text = "策略服务暂停";
        feedback->Update(answer.get());
    }
    bool Journaled(const std::string& line) const {
        return std::find(w_.journal.begin(), w_.journal.end(), line) != w_.journal.end();
    }

    scripted::World w_;
    tradekit_test::FakeClientMisc misc_;
    tradekit_test::FakeStrategy strategy_;
};

// The log-in walks its steps; a case leaves the path at one of them. Each ends with the listener's
// last notice, the log-in state, and whether the trade link was closed.
TEST_F(LoginTest, EachStepAndWhereEachFailureEndsTheLogIn) {
    enum Stage {
        kAuthRefused,
        kNoTradeServer,
        kTradeUnreachable,
        kGatewayNotSent,
        kGatewayRefused,
        kMarketNotSent,
        kMarketRefused,
        kProfileNotSent,
        kCapitalLost,
        kStrategiesFailed,
        kDone
    };
    struct Case {
        Stage stage;
        const char* last;  // the listener's last notice
        int state;         // the log-in state after it
        bool tradeClosed;
    };
    const Case cases[] = {
        {kAuthRefused, "1 0 密码错误", LOGIN_IDLE, false},
        {kNoTradeServer, "1 0 验证通过,但交易服务器暂时不能提供服务", LOGIN_IDLE, false},
        {kTradeUnreachable, "1 0 无法连接交易服务器！", LOGIN_IDLE, false},
        {kGatewayNotSent, "1 0 交易认证失败, 原因:\n交易网关连接可能已断开", LOGIN_IDLE, true},
        {kGatewayRefused, "1 0 交易网关无法连接, 原因:\n网关拒绝", LOGIN_IDLE, true},
        {kMarketNotSent, "1 0 登录行情认证失败:登录设置中没有行情认证服务器", LOGIN_IDLE, false},
        {kMarketRefused, "1 0 登录行情认证失败:行情拒绝", LOGIN_IDLE, false},
        {kProfileNotSent, "1 0 登录过程出现无法处理的错误！", LOGIN_IDLE, false},
        {kCapitalLost, "1 0 查询资金失败,原因:交易数据未能加载, 与交易网关的连接可能已断开",
         LOGIN_IDLE, false},
        {kStrategiesFailed, "1 0 查询策略失败,原因:策略服务暂停", LOGIN_IDLE, false},
        {kDone, "3 100 登录完成", LOGIN_DONE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        w_.Take();
        w_.base.login_state = LOGIN_IDLE;
        w_.base.connect_result = c.stage == kTradeUnreachable ? 0 : 1;
        w_.trader.gateway_result = c.stage == kGatewayNotSent ? 2 : 1;
        w_.market.login_result = c.stage == kMarketNotSent ? 2 : 1;
        misc_.profile_result = c.stage == kProfileNotSent ? 2 : 1;
        strategy_.query_result = 1;
        strategy_.queries.clear();
        w_.trader.GetCapitalMap().clear();
        Listener listener;
        ASSERT_EQ(LoginServer("investor1", "secret", 0, 0, &listener), 1);
        [&] {
            Authenticated(c.stage == kAuthRefused ? AUTHEN_REFUSED : AUTHEN_PASSED,
                          c.stage != kNoTradeServer);
            if (c.stage <= kGatewayNotSent) {
                return;
            }
            GatewayAnswer(c.stage == kGatewayRefused ? 1 : 0);
            if (c.stage <= kMarketNotSent) {
                return;
            }
            EXPECT_TRUE(Journaled("market log-in"));
            if (c.stage == kMarketRefused) {
                Loading(w_.market.login_observer, "登录行情认证失败:行情拒绝", 0);
                return;
            }
            Loading(w_.market.login_observer, "参考数据", 1);
            if (c.stage == kProfileNotSent) {
                return;
            }
            EXPECT_TRUE(Journaled("instruments"));
            Loading(misc_.profile_observer, "用户资料", 1);
            EXPECT_TRUE(Journaled("load trade data " + std::to_string(kInvestor)));
            if (c.stage != kCapitalLost) {
                w_.trader.GetCapitalMap()[kInvestor].Capitals[0] = new SCapitalParam;
            }
            Loading(w_.trader.load_observer, "交易数据", 1);
            if (c.stage == kCapitalLost) {
                EXPECT_TRUE(strategy_.queries.empty()) << "no strategy query after it";
                return;
            }
            ASSERT_EQ(strategy_.queries.size(), 1u);
            StrategiesAnswer(strategy_.queries[0], c.stage == kStrategiesFailed ? 1 : 0);
        }();
        ASSERT_FALSE(listener.notes.empty());
        EXPECT_EQ(listener.notes.back(), c.last) << testing::PrintToString(listener.notes);
        EXPECT_EQ(w_.base.login_state, c.state);
        EXPECT_EQ(Journaled("close trade"), c.tradeClosed) << testing::PrintToString(w_.journal);
        // The log-in is over: nothing it still hears moves it on.
        const size_t heard = listener.notes.size();
        if (w_.trader.load_observer != nullptr && c.stage != kDone) {
            Loading(w_.trader.load_observer, "交易数据", 1);
        }
        EXPECT_EQ(listener.notes.size(), heard);
        w_.trader.load_observer = nullptr;
        w_.market.login_observer = nullptr;
        misc_.profile_observer = nullptr;
    }
}

// A new attempt while the first waits for its strategy answer: the first attempt's answer, when
// it comes, reaches nobody; the second finishes on its own answer, once.
TEST_F(LoginTest, AnEarlierAttemptsStrategyAnswerNeverMovesALaterOneOn) {
    strategy_.query_result = 1;
    misc_.profile_result = 1;
    auto toStrategies = [&](Listener& listener) {
        ASSERT_EQ(LoginServer("investor1", "secret", 0, 0, &listener), 1);
        Authenticated(AUTHEN_PASSED);
        GatewayAnswer(0);
        Loading(w_.market.login_observer, "参考数据", 1);
        Loading(misc_.profile_observer, "用户资料", 1);
        w_.trader.GetCapitalMap()[kInvestor].Capitals[0] = new SCapitalParam;
        Loading(w_.trader.load_observer, "交易数据", 1);
    };
    Listener first;
    Listener second;
    toStrategies(first);
    toStrategies(second);
    ASSERT_EQ(strategy_.queries.size(), 2u);
    const size_t firstHeard = first.notes.size();
    const size_t secondHeard = second.notes.size();
    StrategiesAnswer(strategy_.queries[0], 0);
    EXPECT_EQ(first.notes.size(), firstHeard);
    EXPECT_EQ(second.notes.size(), secondHeard) << testing::PrintToString(second.notes);
    StrategiesAnswer(strategy_.queries[1], 0);
    EXPECT_EQ(second.notes.back(), "3 100 登录完成");
    EXPECT_EQ(std::count(second.notes.begin(), second.notes.end(), "3 100 登录完成"), 1);
    EXPECT_EQ(w_.base.login_state, LOGIN_DONE);
}

}  // namespace
