// The trading library's start, log-in and shut-down against the simulated broker: InitModule loads
// the plug-in modules from the program's folder, LoginServer runs every step of the log-in through
// the broker's servers, and PrepareQuit and ExitModule take everything down again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BrokerSession.h"
#include "LoopWait.h"
#include "PluginSuite.h"
#include "TradeKit/LoginSession.h"
#include "TradeKit/ModuleHost.h"
#include "TradeKitSession.h"
#include "host/LibraryObjects.h"
#include "network/NetworkMgr.h"
#include "qvEngine/MessageIds.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/nodes/qvTrader.h"
#include "qvEngine/qvCore.h"

using qvsim::LoginRecorder;
using qvsim::RunLoopUntil;
using qvsim::SLoginNote;

namespace {

// The command codes the broker's servers read as JSON frames, with the time each first came.
std::map<int, double> FirstRequests(const qvsim::CBrokerProcess& broker,
                                    const std::string& server) {
    std::map<int, double> first;
    for (const Json::Value& frame : broker.Records(server, "frame")) {
        const Json::Value& request = frame["json"];
        if (request.isArray() && !request.empty() && request[0].isInt() &&
            first.count(request[0].asInt()) == 0) {
            first[request[0].asInt()] = frame["time"].asDouble();
        }
    }
    return first;
}

class TradeKitLoginE2E : public qvsim::TradeKitSuite {
protected:
    // Runs the loop until the trade data of the logged-in user are loaded or the listener heard
    // an end.
    bool WaitForTradeData(const LoginRecorder& listener) {
        auto* trader = qvGetNode<qvTrader>(NODE_TRADER);
        auto* network = qvGetNode<qvNetwork>(NODE_NETWORK);
        if (trader == nullptr || network == nullptr) {
            return false;
        }
        return RunLoopUntil(
            [&] {
                const int user = network->GetMandatoryInfo()->InvestorId;
                const auto entry = trader->GetCapitalMap().find(user);
                return listener.Ended() ||
                       (entry != trader->GetCapitalMap().end() && entry->second.Loaded == 1);
            },
            std::chrono::seconds(30));
    }

    // Trade heartbeats (frames of type 3) the gateway read.
    size_t HeartbeatFrames() const {
        size_t count = 0;
        for (const Json::Value& frame : broker_->Records("trade_gateway", "frame")) {
            count += frame["type"].asInt() == 3 ? 1 : 0;
        }
        return count;
    }

    // Runs the loop until the listener heard an end.
    static bool WaitForEnd(const LoginRecorder& listener) {
        return RunLoopUntil([&] { return listener.Ended(); }, std::chrono::seconds(30));
    }
};

TEST_F(TradeKitLoginE2E, LogInThroughEveryStep) {
    ASSERT_NO_FATAL_FAILURE(StartBroker());
    ASSERT_NO_FATAL_FAILURE(Init());
    // The start lines of the event log.
    const std::string log = qvsim::EventLogText();
    EXPECT_NE(log.find("事件日志打印"), std::string::npos);
    EXPECT_NE(log.find("[Initiate ] [当前客服端名字： 岫澜] [当前客服端类型： 32]"),
              std::string::npos);
    EXPECT_EQ(tradeKit::GetAppPath().back(), '/');
    // A module whose file is not there is reported and left out; the others have their nodes.
    size_t absent = 0;
    for (const char* name : {"qvTime", "qvNetwork", "qvClientBase", "qvMarket", "qvTrader",
                             "qvStrategy", "qvClientMisc", "qvScript", "qvHttpService"}) {
        absent += std::filesystem::exists(tradeKit::GetAppPath() + "lib" + name + ".so") ? 0 : 1;
    }
    EXPECT_EQ(prompts_.size(), absent) << testing::PrintToString(prompts_);
    EXPECT_EQ(base_->GetLoginState(), LOGIN_IDLE);

    LoginRecorder listener;
    EXPECT_EQ(tradeKit::LoginServer("e2e_investor", "e2e-password", 0, 0, &listener), 1);
    EXPECT_EQ(base_->GetLoginState(), LOGIN_BUSY);
    ASSERT_TRUE(WaitForEnd(listener)) << broker_->Stderr();
    // The strategy query ends the log-in.
    EXPECT_EQ(listener.notes.back(), (SLoginNote{3, 100, "登录完成"}));
    EXPECT_EQ(base_->GetLoginState(), LOGIN_DONE);

    // The listener: the library's two texts, then the progress of the market reference group,
    // the profile-and-tags group, the trade-data group and the strategy query, in that order, and
    // nothing else.
    ASSERT_GE(listener.notes.size(), 9u);
    EXPECT_EQ(listener.notes[0], (SLoginNote{0, 0, "开始认证"}));
    EXPECT_EQ(listener.notes[1], (SLoginNote{0, 0, "验证通过"}));
    EXPECT_EQ(listener.notes[listener.notes.size() - 2], (SLoginNote{0, 0, "获取策略..."}));
    std::vector<std::string> texts;
    for (size_t k = 0; k + 1 < listener.notes.size(); ++k) {
        EXPECT_EQ(listener.notes[k].State, tradeKit::LOGIN_NOTE_PROGRESS) << listener.notes[k];
        texts.push_back(listener.notes[k].Text);
    }
    auto at = [&](const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) - texts.begin();
    };
    // (The market group's texts depend on which of its answers comes first.)
    EXPECT_GT(at("获取用户详细信息"), 2) << testing::PrintToString(listener.notes);
    EXPECT_LT(at("获取用户详细信息"), at("获取用户结算单..."))
        << testing::PrintToString(listener.notes);
    EXPECT_LT(at("获取用户结算单..."), static_cast<long>(texts.size()));

    // The servers: each step's first request after the one it waits for (the instrument list goes
    // to another server in the same step as the profile).
    const std::map<int, double> auth = FirstRequests(*broker_, "auth");
    const std::map<int, double> gateway = FirstRequests(*broker_, "trade_gateway");
    const std::map<int, double> query = FirstRequests(*broker_, "query");
    const std::map<int, double> marketAuth = FirstRequests(*broker_, "market_auth");
    const std::vector<std::pair<const char*, double>> steps = {
        {"authentication 1001", auth.at(1001)},      {"gateway authentication 9", gateway.at(9)},
        {"market log-in 5014", marketAuth.at(5014)}, {"reference data 7311", gateway.at(7311)},
        {"profile 2042", gateway.at(2042)},          {"tag names 2032", gateway.at(2032)},
        {"positions 2195", query.at(2195)},          {"strategies 4001", gateway.at(4001)},
    };
    for (size_t k = 1; k < steps.size(); ++k) {
        EXPECT_LE(steps[k - 1].second, steps[k].second)
            << steps[k - 1].first << " then " << steps[k].first;
    }
    EXPECT_LE(gateway.at(7311), auth.at(1005));
    // The trade data: positions and orders over the query link, capital at the gateway.
    EXPECT_LE(query.at(2195), query.at(2013));
    EXPECT_LE(gateway.at(2032), gateway.at(2012));
    EXPECT_LE(gateway.at(2012), gateway.at(4001));
    EXPECT_LE(query.at(2013), gateway.at(4001));
    EXPECT_EQ(gateway.count(2195) + gateway.count(2013), 0u);
    // The real-time server was chosen among the market servers.
    EXPECT_FALSE(broker_->Records("market", "connect").empty());
    // The heartbeat runs on the library's timer: one went out at once.
    tradeKit::NetworkMgr* heartbeat = tradeKit::NetworkMgrIfCreated();
    ASSERT_NE(heartbeat, nullptr);
    EXPECT_EQ(heartbeat->HeartbeatMode(), 1);
    EXPECT_NE(heartbeat->HeartbeatTimer(), 0u);
    EXPECT_TRUE(RunLoopUntil([&] { return HeartbeatFrames() >= 1; }));

    // Shut-down: PrepareQuit sends the real-time close command and closes the links; ExitModule
    // stops the rest. Each link closes once, and what comes afterwards reaches nobody.
    const unsigned heartbeatTimer = heartbeat->HeartbeatTimer();
    const char* servers[] = {"auth", "trade_gateway", "query", "market_auth", "market"};
    auto allClosed = [&] {
        for (const char* server : servers) {
            if (broker_->Records(server, "connect").size() !=
                broker_->Records(server, "close").size()) {
                return false;
            }
        }
        return true;
    };
    {
        qvsim::LinkMessages links;
        EXPECT_EQ(tradeKit::PrepareQuit(), 0);
        EXPECT_TRUE(RunLoopUntil(allClosed)) << broker_->Stderr();
        EXPECT_EQ(Exit(), 1);
        RunLoopUntil([] { return false; }, std::chrono::milliseconds(100));
        size_t tradeCloses = 0;
        for (const auto& message : links.got) {
            tradeCloses += message.Msg == MSG_LINK_TRADE && message.WParam == LINK_STATE ? 1 : 0;
        }
        EXPECT_EQ(tradeCloses, 1u);
    }
    EXPECT_EQ(qvCore::Instance(), nullptr);
    for (const char* server : servers) {
        EXPECT_EQ(broker_->Records(server, "connect").size(),
                  broker_->Records(server, "close").size())
            << server;
    }
    EXPECT_EQ(qvEngine::MessageMgr::Instance()->Processs(MSG_LINK_TRADE, LINK_CLOSED, 10053), 0);
    EXPECT_EQ(qvEngine::MessageMgr::Instance()->Processs(qvEngine::MessageMgr::kTimerMessage,
                                                         heartbeatTimer, 0),
              0);
    EXPECT_EQ(tradeKit::NetworkMgrIfCreated(), nullptr);
}

// Failures before the market log-in, each against servers of its own: the listener's notices,
// and the state idle again.
TEST_F(TradeKitLoginE2E, FailuresBeforeTheMarketLogIn) {
    ASSERT_NO_FATAL_FAILURE(WriteDummyDeploySettings());
    ASSERT_NO_FATAL_FAILURE(Init());
    struct SCase {
        const char* Name;
        std::vector<std::string> AuthArgs;
        std::vector<std::string> GatewayArgs;  // empty: no gateway (the trade server's port is
                                               // closed)
        std::vector<SLoginNote> Notes;         // after "开始认证"
    };
    const std::string noMarket = "验证通过,但行情分发服务器暂时不能提供服务";
    const SCase cases[] = {
        {"refused",
         {"--answer", "refuse"},
         {},
         {{0, 0, "拒绝登录:用户名或密码错误"}, {1, 0, "拒绝登录:用户名或密码错误"}}},
        {"refused with a question",
         {"--answer", "retry"},
         {},
         {{0, 0, "拒绝登录:用户名或密码错误"}, {2, 0, "拒绝登录:用户名或密码错误"}}},
        {"no trade server",
         {"--server-list", "[\"\", \"\", 1709600000]"},
         {},
         {{0, 0, "验证通过,但交易服务器暂时不能提供服务"},
          {1, 0, "验证通过,但交易服务器暂时不能提供服务"}}},
        {"gateway unreachable",
         {},
         {},
         {{0, 0, noMarket}, {1, 0, "交易网关无法连接, 原因:\n连接已断开 交易服务器"}}},
        {"gateway refusal",
         {},
         {"--auth-answer", "refuse"},
         {{0, 0, noMarket}, {1, 0, "交易网关无法连接, 原因:\n交易网关拒绝请求"}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string sessions = root_ + "/sessions-" + std::to_string(&c - cases) + ".jsonl";
        std::unique_ptr<qvsim::CSimProcess> gateway;
        std::vector<std::string> authArgs = {"--rc4-key",        qvsim::kDummyRc4Key, "--token",
                                             qvsim::kDummyToken, "--session-file",    sessions};
        if (!c.GatewayArgs.empty()) {
            std::vector<std::string> gatewayArgs = {"--rc4-key", qvsim::kDummyRc4Key,
                                                    "--session-file", sessions};
            gatewayArgs.insert(gatewayArgs.end(), c.GatewayArgs.begin(), c.GatewayArgs.end());
            gateway = qvsim::StartSim("trade_gateway.py", gatewayArgs);
            ASSERT_TRUE(gateway);
            authArgs.insert(authArgs.end(),
                            {"--trade-server", "127.0.0.1:" + std::to_string(gateway->Port())});
        }
        authArgs.insert(authArgs.end(), c.AuthArgs.begin(), c.AuthArgs.end());
        auto auth = qvsim::StartSim("auth_server.py", authArgs);
        ASSERT_TRUE(auth);
        UseServer("Trade", auth->Port());
        LoginRecorder listener;
        tradeKit::LoginServer("e2e_investor", "e2e-password", 0, 0, &listener);
        ASSERT_TRUE(WaitForEnd(listener)) << auth->Stderr();
        std::vector<SLoginNote> expected = {{0, 0, "开始认证"}};
        expected.insert(expected.end(), c.Notes.begin(), c.Notes.end());
        EXPECT_EQ(listener.notes, expected);
        EXPECT_EQ(base_->GetLoginState(), LOGIN_IDLE);
    }
}

// The trade data of an earlier session come back at the next start's log-in: positions and orders
// over the query link, capital from the gateway.
TEST_F(TradeKitLoginE2E, TheTradeDataOfAnEarlierSessionLoadAtLogIn) {
    ASSERT_NO_FATAL_FAILURE(StartBroker());
    ASSERT_NO_FATAL_FAILURE(Init());
    LoginRecorder listener;
    tradeKit::LoginServer("e2e_investor", "e2e-password", 0, 0, &listener);
    ASSERT_TRUE(WaitForTradeData(listener)) << broker_->Stderr();
    auto* trader = qvGetNode<qvTrader>(NODE_TRADER);
    const int user = qvGetNode<qvNetwork>(NODE_NETWORK)->GetMandatoryInfo()->InvestorId;
    qvEngine::RefPtr<qvEngine::SSubmitInfo> order = new qvEngine::SSubmitInfo;
    order->Initiator = user;
    order->Pos = qvEngine::SPos("rb2410", qvEngine::TD_BUY);
    order->VolTotalOriginal = 2;
    order->Price = 3500;
    ASSERT_EQ(trader->SubmitOperate(order.get(), nullptr), CMD_RET_SENT);
    ASSERT_TRUE(RunLoopUntil([&] { return trader->GetPositionInfos(user).GetCount() == 1; }))
        << broker_->Stderr();
    ASSERT_EQ(Exit(), 1);

    ASSERT_NO_FATAL_FAILURE(Init());
    trader = qvGetNode<qvTrader>(NODE_TRADER);
    ASSERT_NE(trader, nullptr);
    EXPECT_EQ(trader->GetPositionInfos(user).GetCount(), 0u);
    LoginRecorder again;
    tradeKit::LoginServer("e2e_investor", "e2e-password", 0, 0, &again);
    ASSERT_TRUE(WaitForTradeData(again)) << broker_->Stderr();
    const qvEngine::PositionInfos& positions = trader->GetPositionInfos(user);
    ASSERT_EQ(positions.GetCount(), 1u);
    const qvEngine::SPositionInfo* position = positions.GetAt(0);
    EXPECT_EQ(position->Pos.InstrumentId, "rb2410");
    EXPECT_EQ(position->Pos.Direction, qvEngine::TD_BUY);
    EXPECT_EQ(position->Volume(), 2u);
    EXPECT_DOUBLE_EQ(position->Cost(), 3500.0);
    // The filled order came with the orders' answer; the store keeps only orders still working.
    size_t ordersAnswered = 0;
    for (const Json::Value& frame : broker_->Records("query", "frame")) {
        ordersAnswered += frame["json"][0] == 2013 && frame["answer"] == "passed" ? 1 : 0;
    }
    EXPECT_EQ(ordersAnswered, 2u);
    EXPECT_EQ(trader->GetSubmitInfos(user).GetCount(), 0u);
    std::set<int> currencies;
    trader->GetCurrencies(user, currencies);
    ASSERT_EQ(currencies.size(), 1u);
    // The gateway's capital of the account: the two lots' commission at 5.00 each.
    const SCapitalParam* capital = trader->FindCapital(user, *currencies.begin());
    ASSERT_NE(capital, nullptr);
    EXPECT_EQ(capital->Commission, 1000);
    EXPECT_GT(capital->Margin, 0);
}

// A refusal with a question ends the attempt; the same log-in forced then runs every step, and
// the first listener hears nothing more.
TEST_F(TradeKitLoginE2E, AForcedRetryAfterAQuestionRunsEveryStep) {
    ASSERT_NO_FATAL_FAILURE(StartBroker());
    ASSERT_NO_FATAL_FAILURE(Init());
    auto auth = qvsim::StartSim("auth_server.py", AuthBesideBroker({"--answer", "retry"}));
    ASSERT_TRUE(auth);
    UseServer("Trade", auth->Port());
    LoginRecorder first;
    tradeKit::LoginServer("e2e_investor", "e2e-password", 0, 0, &first);
    ASSERT_TRUE(WaitForEnd(first)) << auth->Stderr();
    EXPECT_EQ(first.notes.back(), (SLoginNote{2, 0, "拒绝登录:用户名或密码错误"}));
    EXPECT_EQ(base_->GetLoginState(), LOGIN_IDLE);

    LoginRecorder second;
    tradeKit::LoginServer("e2e_investor", "e2e-password", 0, 1, &second);
    ASSERT_TRUE(WaitForEnd(second)) << auth->Stderr();
    EXPECT_EQ(second.notes.back(), (SLoginNote{3, 100, "登录完成"}));
    ASSERT_GE(second.notes.size(), 2u);
    EXPECT_EQ(second.notes[1], (SLoginNote{0, 0, "验证通过"}));
    EXPECT_EQ(first.notes.size(), 3u);
    EXPECT_EQ(FirstRequests(*broker_, "query").count(2013), 1u);
    EXPECT_EQ(base_->GetLoginState(), LOGIN_DONE);
    // The trade link's close (as the network node reports it) stops the heartbeat.
    ASSERT_NE(tradeKit::TheNetworkMgr().HeartbeatTimer(), 0u);
    qvEngine::MessageMgr::Instance()->Send(MSG_LINK_TRADE, LINK_CLOSED, 10054);
    EXPECT_EQ(tradeKit::TheNetworkMgr().HeartbeatTimer(), 0u);
}

// A market log-in that is refused or cannot start ends the log-in: the reason as progress, then
// as the failure, and the state idle.
TEST_F(TradeKitLoginE2E, AMarketLogInThatFailsEndsTheLogIn) {
    ASSERT_NO_FATAL_FAILURE(StartBroker());
    ASSERT_NO_FATAL_FAILURE(Init());
    auto refusing = qvsim::StartSim(
        "market_auth.py",
        {"--token-file", broker_->SecretFile("client_token"), "--answer", "refuse"});
    ASSERT_TRUE(refusing);
    struct SCase {
        const char* Name;
        int MarketPort;  // 0: no "Market" entry
        std::string Text;
    };
    const SCase cases[] = {
        {"refused", refusing->Port(), "登录行情认证失败:账户无行情权限"},
        {"no entry", 0, "登录行情认证失败:登录设置中没有行情认证服务器"},
    };
    std::vector<unsigned> timers;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.MarketPort != 0) {
            UseServer("Market", c.MarketPort);
        } else {
            base_->GetClientLoginInfo()->Servers.erase("Market");
        }
        LoginRecorder listener;
        tradeKit::LoginServer("e2e_investor", "e2e-password", 0, 0, &listener);
        ASSERT_TRUE(WaitForEnd(listener)) << broker_->Stderr();
        ASSERT_GE(listener.notes.size(), 4u);
        EXPECT_EQ(listener.notes[1], (SLoginNote{0, 0, "验证通过"}));
        EXPECT_EQ(listener.notes[listener.notes.size() - 2], (SLoginNote{0, 0, c.Text}));
        EXPECT_EQ(listener.notes.back(), (SLoginNote{1, 0, c.Text}));
        EXPECT_EQ(base_->GetLoginState(), LOGIN_IDLE);
        timers.push_back(tradeKit::TheNetworkMgr().HeartbeatTimer());
    }
    EXPECT_EQ(FirstRequests(*broker_, "trade_gateway").count(2042), 0u);
    // Each gateway authentication started the heartbeat; the second start stopped the first timer.
    ASSERT_EQ(timers.size(), 2u);
    EXPECT_NE(timers[1], timers[0]);
    EXPECT_EQ(qvEngine::MessageMgr::Instance()->Processs(qvEngine::MessageMgr::kTimerMessage,
                                                         timers[0], 0),
              0);
}

// A refused strategy query, the log-in's last step, ends the log-in: the reason as progress, then
// as the failure, and the state idle.
TEST_F(TradeKitLoginE2E, ARefusedStrategyQueryEndsTheLogIn) {
    ASSERT_NO_FATAL_FAILURE(StartBroker());
    ASSERT_NO_FATAL_FAILURE(Init());
    auto gateway = qvsim::StartSim(
        "trade_gateway.py", {"--rc4-key-file", broker_->SecretFile("rc4_key"), "--session-file",
                             broker_->RunFile("sessions.jsonl"), "--account-server-file",
                             broker_->RunFile("account_server"), "--strategy-script", "4001=refuse",
                             "--strategy-refuse-text", "策略服务暂停"});
    ASSERT_TRUE(gateway);
    auto auth = qvsim::StartSim(
        "auth_server.py",
        {"--rc4-key-file", broker_->SecretFile("rc4_key"), "--token-file",
         broker_->SecretFile("client_token"), "--session-file", broker_->RunFile("sessions.jsonl"),
         "--trade-server", "127.0.0.1:" + std::to_string(gateway->Port()), "--query-server",
         broker_->Address("query"), "--market-server", broker_->Address("market"),
         "--market-down-server", broker_->Address("market_down")});
    ASSERT_TRUE(auth);
    UseServer("Trade", auth->Port());
    LoginRecorder listener;
    tradeKit::LoginServer("e2e_investor", "e2e-password", 0, 0, &listener);
    ASSERT_TRUE(WaitForEnd(listener)) << gateway->Stderr();
    ASSERT_GE(listener.notes.size(), 3u);
    const std::string text = "查询策略失败,原因:策略服务暂停";
    EXPECT_EQ(listener.notes[listener.notes.size() - 3], (SLoginNote{0, 0, "获取策略..."}));
    EXPECT_EQ(listener.notes[listener.notes.size() - 2], (SLoginNote{0, 100, text}));
    EXPECT_EQ(listener.notes.back(), (SLoginNote{1, 0, text}));
    EXPECT_EQ(base_->GetLoginState(), LOGIN_IDLE);
}

// A cancel while the market data load (from inside the listener's notice): the cancelled
// attempt's later answers run no step; a new log-in runs every step with one heartbeat timer.
TEST_F(TradeKitLoginE2E, ACancelDuringLoadingThenANewLogIn) {
    ASSERT_NO_FATAL_FAILURE(StartBroker());
    ASSERT_NO_FATAL_FAILURE(Init());
    LoginRecorder first;
    unsigned firstTimer = 0;
    first.onNote = [&](const SLoginNote&) {
        if (first.notes.size() == 3) {  // the market group's first progress
            firstTimer = tradeKit::TheNetworkMgr().HeartbeatTimer();
            tradeKit::CancelLoginServer(&first);
        }
    };
    tradeKit::LoginServer("e2e_investor", "e2e-password", 0, 0, &first);
    ASSERT_TRUE(RunLoopUntil([&] { return firstTimer != 0; })) << broker_->Stderr();
    EXPECT_EQ(base_->GetLoginState(), LOGIN_IDLE);
    EXPECT_EQ(tradeKit::TheNetworkMgr().HeartbeatTimer(), 0u);
    // The market group's answers still come, but no step follows them.
    RunLoopUntil([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_EQ(first.notes.size(), 3u);
    EXPECT_EQ(FirstRequests(*broker_, "trade_gateway").count(2042), 0u);
    EXPECT_EQ(base_->GetLoginState(), LOGIN_IDLE);

    LoginRecorder second;
    tradeKit::LoginServer("e2e_investor", "e2e-password", 0, 0, &second);
    ASSERT_TRUE(WaitForEnd(second)) << broker_->Stderr();
    EXPECT_EQ(second.notes.back(), (SLoginNote{3, 100, "登录完成"}));
    EXPECT_EQ(first.notes.size(), 3u);
    EXPECT_EQ(base_->GetLoginState(), LOGIN_DONE);
    // The new attempt counted its steps from the start: the profile came before the trade data.
    const auto texts = second.notes;
    EXPECT_NE(std::find(texts.begin(), texts.end(), SLoginNote{0, 33, "获取用户详细信息"}),
              texts.end())
        << testing::PrintToString(texts);
    // One heartbeat timer: the cancelled attempt's ticks nobody, the new one sends a heartbeat.
    const unsigned secondTimer = tradeKit::TheNetworkMgr().HeartbeatTimer();
    ASSERT_NE(secondTimer, 0u);
    EXPECT_NE(secondTimer, firstTimer);
    qvEngine::MessageMgr* messages = qvEngine::MessageMgr::Instance();
    EXPECT_EQ(messages->Processs(qvEngine::MessageMgr::kTimerMessage, firstTimer, 0), 0);
    ASSERT_TRUE(RunLoopUntil([&] { return HeartbeatFrames() >= 2; }));
    const size_t heartbeats = HeartbeatFrames();
    EXPECT_EQ(messages->Processs(qvEngine::MessageMgr::kTimerMessage, secondTimer, 0), 1);
    EXPECT_TRUE(RunLoopUntil([&] { return HeartbeatFrames() == heartbeats + 1; }));
}

}  // namespace
