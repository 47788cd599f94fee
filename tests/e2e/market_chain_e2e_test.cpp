// The market data chain of the client from log-in to stored history, as the trading library and
// the UI module drive it: the time, network, client-base, market and trader plug-ins loaded through
// the registry against the simulated servers. In order: the authentication at the account server
// and the gateway authentication; the market log-in and its grouped reference queries; the market
// server chosen by speed test for the subscribed-instrument list; the instrument list; the
// real-time server chosen among the market servers and the subscription there; live quotes
// becoming minute and day bars of the K-line series; day and minute history pages from the
// market-download server merged into the same series; the recent ticks of the market server; and
// a tick download whose deals end up in the local store. Each step checks what the client holds
// afterwards.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BrokerSession.h"
#include "GatewayLogIn.h"
#include "KLineBarTable.h"
#include "LoopWait.h"
#include "PluginSuite.h"
#include "Recorders.h"
#include "TickConsumer.h"
#include "hostLib/CommandMgr.h"
#include "hostLib/DealInfo.h"
#include "hostLib/LocalDB.h"
#include "kline/BarStore.h"
#include "qvEngine/MessageIds.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/nodes/IKLineData.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/qvCore.h"

using market::test::ExpectBars;
using market::test::SBarRow;
using qvsim::CSimProcess;
using qvsim::RunLoopUntil;
using Strings = std::vector<std::string>;

namespace {

constexpr int kInvestorId = 880123;
constexpr char kSessionKey[] = "sk-chain-e2e";
constexpr char kPassword[] = "e2e-chain-password";
// 2024-03-05 00:53 UTC: the server clock's day (at UTC+8) is the instruments' trading day, so
// rb2410 is its variety's front month and gets a continuous-contract series as well.
constexpr int64_t kServerTime = 1709600000;
constexpr unsigned kAnswerTimeoutMs = 3000;

constexpr uint32_t C = market::CBarStore::kCentre;
constexpr uint32_t kMar1 = 20240301, kMar4 = 20240304, kMar5 = 20240305;
constexpr int64_t kMar5At0 = 1709596800;  // 2024-03-05 00:00 UTC
constexpr int64_t At(int64_t day, int h, int m, int s) {
    return day + h * 3600 + m * 60 + s;
}

// Live quotes of the real-time server after the subscription, in file order per code. The server
// derives the day's figures from the price: open -4, high +10, low -10, pre-settlement -5.
constexpr char kQuotes[] = R"([
  {"code": "rb2410", "price": 3500, "volume": 100, "turnover": 3500000, "time": "10:00:10.000"},
  {"code": "rb2410", "price": 3504, "volume": 110, "turnover": 3535040, "time": "10:00:40.000"},
  {"code": "rb2410", "price": 3498, "volume": 115, "turnover": 3552530, "time": "10:01:05.000"},
  {"code": "rb2410", "price": 3501, "volume": 120, "turnover": 3570035, "time": "10:01:30.000"},
  {"code": "ag2406", "price": 5800, "volume": 50, "turnover": 4350000, "time": "10:01:00.000"}
])";

// History of the market-download server: kline = [code, open, close, high, low, average, volume];
// a minute item's sequence is its minute of the day. 10:00 of 03-05 is also a live minute.
constexpr char kHistory[] = R"({
  "day": {"rb2410": [
    {"trading_day": "2024-03-01", "kline": ["rb2410", 3440, 3452, 3460, 3431, 3448, 900]},
    {"trading_day": "2024-03-04", "kline": ["rb2410", 3452, 3490, 3495, 3450, 3476, 1000]}]},
  "minute": {"rb2410": [
    {"trading_day": "2024-03-04", "sequence": 898, "kline": ["rb2410", 3488, 3491, 3492, 3487, 3489, 30]},
    {"trading_day": "2024-03-04", "sequence": 899, "kline": ["rb2410", 3491, 3490, 3493, 3489, 3491, 25]},
    {"trading_day": "2024-03-05", "sequence": 598, "kline": ["rb2410", 3495, 3497, 3498, 3494, 3496, 12]},
    {"trading_day": "2024-03-05", "sequence": 599, "kline": ["rb2410", 3497, 3499, 3500, 3496, 3498, 14]},
    {"trading_day": "2024-03-05", "sequence": 600, "kline": ["rb2410", 3499, 3503, 3506, 3498, 3502, 16]}]}
})";

// What the trading library does with the market node's messages: on the quotes-updated message
// and on the recent-ticks message with a non-zero wParam it applies the pending ticks and hands
// them to the real-time observers, under the node's data lock.
class TickPump : public qvEngine::MsgObserver, public qvEngine::IRealTimeMarketsObserver {
public:
    explicit TickPump(qvMarket& node) : node_(node) {
        qvEngine::MessageMgr::Instance()->Reg(this, MSG_MARKET_TICK);
        qvEngine::MessageMgr::Instance()->Reg(this, MSG_MARKET_RECENT);
        node_.AddRealTimeMarketsObserver(this);
    }
    ~TickPump() override {
        node_.RemoveRealTimeMarketsObserver(this);
        qvEngine::MessageMgr::Instance()->UnReg(static_cast<qvEngine::MsgObserver*>(this));
    }
    int OnMessage(unsigned msg, uintptr_t wParam, intptr_t) override {
        if (msg == MSG_MARKET_TICK || wParam != 0) {
            market::test::ConsumePendingTicks(node_);
        }
        return 0;
    }
    void Update(std::vector<qvEngine::RefPtr<SMarketInfo>>& ticks) override {
        for (const auto& tick : ticks) {
            heard[tick->Code].push_back(tick);
        }
    }
    std::map<std::string, std::vector<qvEngine::RefPtr<SMarketInfo>>> heard;

private:
    qvMarket& node_;
};

// A broadcast K-data observer of one series: the finished history queries of its key.
class KdataWatch : public qvEngine::IKdataNotifyObserver, public qvEngine::IKdataObserver {
public:
    explicit KdataWatch(SKLineKey key) {
        Flags = 1;
        Kind = key.Kind;
        Code = key.Code;
    }
    void Update(std::vector<qvEngine::RefPtr<SKLineData>>& bars, int code) override {
        finished[code] += bars.size();
    }
    void Update(std::vector<qvEngine::RefPtr<SKLineData>>&, SKLineResult&) override {}
    std::map<int, size_t> finished;  // bars by result code
};

class DownloadWatch : public qvEngine::IDownMarketObserver {
public:
    void Update(qvEngine::SBasicFeedback& feedback) override { got.push_back(feedback); }
    std::vector<qvEngine::SBasicFeedback> got;
};

std::vector<Json::Value> Requests(const CSimProcess& sim, int code) {
    std::vector<Json::Value> found;
    for (const Json::Value& r : sim.Records("request")) {
        if (r["code"].asInt() == code) {
            found.push_back(r);
        }
    }
    return found;
}

// The commands the market-download server read, by command code.
std::vector<Json::Value> Commands(const CSimProcess& sim, int code) {
    std::vector<Json::Value> found;
    for (const Json::Value& f : sim.Records("frame")) {
        if (f["json"][0].asInt() == code) {
            found.push_back(f);
        }
    }
    return found;
}

// A user of the market-download link, as the UI module holds it open for its tick downloads.
class DownLinkUser : public IPnPNetUser {};

std::string Address(const CSimProcess& sim) {
    return "127.0.0.1:" + std::to_string(sim.Port());
}

class MarketChainE2E : public ::testing::Test {
protected:
    void SetUp() override {
        suite_ = std::make_unique<qvsim::CPluginSuite>(Strings{"libqvTime.so", "libqvNetwork.so",
                                                               "libqvClientBase.so",
                                                               "libqvMarket.so", "libqvTrader.so"});
        std::string error;
        ASSERT_TRUE(suite_->Start(qvsim::kDummyRc4Key, qvsim::kDummyToken, &error)) << error;
        base_ = qvGetNode<qvClientBase>(NODE_CLIENT_BASE);
        network_ = qvGetNode<qvNetwork>(NODE_NETWORK);
        market_ = qvGetNode<qvMarket>(NODE_MARKET);
        ASSERT_TRUE(base_ && network_ && market_ && hostLib::CommandMgr::Instance());
        hostLib::CommandMgr::Instance()->SetTimeout(kAnswerTimeoutMs);
        base_->SetClientMode(0);

        const std::string quotes = suite_->Folder() + "/quotes.json";
        const std::string history = suite_->Folder() + "/history.json";
        const std::string sessions = suite_->Folder() + "/sessions.jsonl";
        std::ofstream(quotes) << kQuotes;
        std::ofstream(history) << kHistory;
        // Two market servers, also real-time servers: the first answers at once, the second
        // 300 ms late, so only the first is fast enough for the real-time choice. Then the servers
        // that name the others: the market log-in and the account server.
        auto started = qvsim::StartSims({
            {"market_server.py", MarketServerArgs("0", quotes)},
            {"market_server.py", MarketServerArgs("300", quotes)},
            {"market_down_server.py",
             {"--password", kPassword, "--bars", history, "--page-size", "2"}},
            {"trade_gateway.py", {"--rc4-key", qvsim::kDummyRc4Key, "--session-file", sessions}},
        });
        for (const auto& sim : started) {
            ASSERT_TRUE(sim);
        }
        markets_.push_back(std::move(started[0]));
        markets_.push_back(std::move(started[1]));
        down_ = std::move(started[2]);
        gateway_ = std::move(started[3]);
        started = qvsim::StartSims({
            {"market_auth.py",
             {"--token", qvsim::kDummyToken, "--market-server", Address(*markets_[0]),
              "--market-server", Address(*markets_[1]), "--market-down-server", Address(*down_)}},
            {"auth_server.py",
             {"--rc4-key", qvsim::kDummyRc4Key, "--token", qvsim::kDummyToken, "--investor-id",
              std::to_string(kInvestorId), "--session-key", kSessionKey, "--session-file", sessions,
              "--trade-server", Address(*gateway_), "--server-time", std::to_string(kServerTime)}},
        });
        ASSERT_TRUE(started[0] && started[1]);
        market_auth_ = std::move(started[0]);
        auth_ = std::move(started[1]);
        auto& entry = base_->GetClientLoginInfo()->Servers["Market"];
        entry.CtcHost = entry.CncHost = "127.0.0.1";
        entry.CtcPort = entry.CncPort = market_auth_->Port();
        pump_ = std::make_unique<TickPump>(*market_);
    }

    void TearDown() override {
        if (network_ != nullptr && market_ != nullptr) {
            market_->DisconnectRealMarket();
            network_->CloseRealMarket();
        }
        pump_.reset();
        suite_.reset();
        markets_.clear();
    }

    static Strings MarketServerArgs(const std::string& latency, const std::string& quotes) {
        return {"--latency",    latency,      "--instrument", "rb2410=101",
                "--instrument", "ag2406=102", "--script",     quotes};
    }

    static bool WaitFor(const std::function<bool()>& done) {
        return RunLoopUntil(done, std::chrono::milliseconds(kAnswerTimeoutMs + 3000));
    }

    // The market log-in: the servers of its answer, the reference data of the grouped queries,
    // and the subscribed-instrument list over the market server the speed test chose.
    void MarketLogIn() {
        qvsim::LoadingRecorder loading;
        ASSERT_EQ(market_->LoginMarketServer(&loading), CMD_RET_SENT);
        ASSERT_TRUE(WaitFor([&] { return loading.Finished(); })) << market_auth_->Stderr();
        EXPECT_EQ(loading.got.back().text, "加载完成");
        const SServerList* servers = network_->GetServerList();
        EXPECT_EQ(servers->Market, (std::set<SServerAddr>{{"127.0.0.1", markets_[0]->Port()},
                                                          {"127.0.0.1", markets_[1]->Port()}}));
        EXPECT_EQ(servers->MarketDown, (std::set<SServerAddr>{{"127.0.0.1", down_->Port()}}));

        // Reference data from the gateway's answers.
        EXPECT_EQ(market_->GetVarieties().size(), 3u);
        EXPECT_EQ(market_->GetTradingDay("rb2410"), kMar5);
        EXPECT_EQ(market_->GetTimeZoneOffset("rb2410"), -28800);
        std::vector<qvEngine::STradeSession> sessions;
        market_->GetTradeSessions("rb2410", sessions);
        EXPECT_EQ(sessions,
                  (std::vector<qvEngine::STradeSession>{
                      {21, 0, 23, 0}, {9, 0, 10, 15}, {10, 30, 11, 30}, {13, 30, 15, 0}}));

        // The subscribed list came from the market server the link was opened to, which it closed
        // once the answer was handled.
        std::set<std::string> subscribed;
        market_->GetSubscribedCodes(subscribed);
        EXPECT_EQ(subscribed, (std::set<std::string>{"ag2406", "rb2410"}));
        std::string host;
        int port = 0;
        network_->GetMarketServer(&host, &port);
        ASSERT_TRUE(port == markets_[0]->Port() || port == markets_[1]->Port()) << port;
        marketServer_ = port == markets_[0]->Port() ? markets_[0].get() : markets_[1].get();
        ASSERT_EQ(Requests(*marketServer_, 511).size(), 1u);
        EXPECT_EQ(Requests(*marketServer_, 511)[0]["errors"].size(), 0u);
        SLinkStatus status;
        EXPECT_EQ(network_->GetMarketStatus(&status)->State, LINKSTATE_CLOSED);
    }

    void InstrumentList() {
        qvsim::FeedbackRecorder feedback;
        ASSERT_EQ(market_->QueryInstruments(&feedback), CMD_RET_SENT);
        ASSERT_TRUE(WaitFor([&] { return !feedback.got.empty(); })) << auth_->Stderr();
        EXPECT_EQ(feedback.got[0].code, 1005);
        ASSERT_EQ(feedback.got[0].result, 0) << feedback.got[0].text;
        EXPECT_EQ(market_->GetInstruments().size(), 3u);
        EXPECT_EQ(market_->GetInstrumentId("rb2410"), 101);
        EXPECT_EQ(market_->GetExchangeUnit("rb2410"), 10);
        EXPECT_EQ(market_->GetPriceDotCount("rb2410"), 0);
        // The other instruments' varieties and their exchanges' zones are now found.
        EXPECT_EQ(market_->GetTimeZoneOffset("cl2405"), 18000);
        EXPECT_EQ(market_->GetPriceDotCount("cl2405"), 2);
    }

    // The real-time server chosen by speed test among the market servers, its log-in and the
    // subscription of the subscribed instruments; the live quotes that follow.
    void LiveQuotes() {
        qvsim::LinkMessages messages;
        market_->ReConnectRealMarket(0);
        ASSERT_TRUE(messages.WaitFor(MSG_LINK_MARKET, LINK_CONNECTED));
        std::string host;
        int port = 0;
        network_->GetRealMarketServer(&host, &port);
        ASSERT_EQ(port, markets_[0]->Port()) << "the slow server was chosen";
        CSimProcess& realtime = *markets_[0];
        ASSERT_TRUE(RunLoopUntil([&] { return !Requests(realtime, 9).empty(); }))
            << realtime.Stderr();
        EXPECT_TRUE(Requests(*markets_[1], 9).empty());  // the slow one was only timed

        std::set<std::string> codes;
        market_->GetSubscribedCodes(codes);
        market_->SubscribeMarket(codes);
        ASSERT_TRUE(RunLoopUntil([&] {
            const SInstrument* rb = market_->GetInstrument("rb2410");
            const SInstrument* ag = market_->GetInstrument("ag2406");
            return rb && rb->LastTick && rb->LastTick->Time == At(kMar5At0, 10, 1, 30) && ag &&
                   ag->LastTick;
        })) << realtime.Stderr();
        ASSERT_EQ(Requests(realtime, 110).size(), 1u);
        Json::Value expected(Json::arrayValue);
        expected.append("ag2406");
        expected.append("rb2410");
        EXPECT_EQ(Requests(realtime, 110)[0]["codes"], expected);
        RealMarketCodes held;
        market_->GetRealMarketSubscriptions(held);
        EXPECT_EQ(held, (RealMarketCodes{"ag2406", "rb2410"}));

        // Every quote reached the real-time observers, with the deltas of the cumulative figures.
        const auto& rb = pump_->heard["rb2410"];
        ASSERT_EQ(rb.size(), 4u);
        const uint32_t deltas[] = {0, 10, 5, 5};
        for (size_t i = 0; i < rb.size(); ++i) {
            EXPECT_EQ(rb[i]->VolumeDelta, deltas[i]) << i;
            EXPECT_EQ(rb[i]->Type, MARKET_INFO_REALTIME);
        }
        EXPECT_EQ(market_->GetInstrument("ag2406")->LastTick->LastPrice, 5800);
        EXPECT_EQ(market_->GetLastPrice("rb2410"), 3501);
    }

    static constexpr SBarRow kLiveMinutes[] = {
        {C - 1, At(kMar5At0, 10, 1, 0), kMar5, 3498, 3501, 3498, 3501, 10, 34995, 0},
        {C, At(kMar5At0, 10, 0, 0), kMar5, 3504, 3504, 3504, 3504, 10, 35040, 0},
    };
    static constexpr SBarRow kLiveDay = {
        C, At(kMar5At0, 10, 1, 30), kMar5, 3497, 3511, 3491, 3501, 120, 3570035, 0};

    // The bars the live quotes built: the first quote of the link has no delta and makes none.
    void LiveBars() {
        for (int kind : {0, 1}) {  // the contract's series and its variety's continuous one
            SCOPED_TRACE(kind);
            IKLineData* s = market_->GetKLineData({kind, "rb2410"});
            ASSERT_NE(s, nullptr);
            ASSERT_EQ(s->GetMinFirst(), C - 1);
            ASSERT_EQ(s->GetMinLast(), C);
            ASSERT_EQ(s->GetDayFirst(), C);
            ASSERT_EQ(s->GetDayLast(), C);
            ExpectBars(*s, kLiveMinutes, {&kLiveDay, 1});
            EXPECT_EQ(s->GetLastPrice(), 3501);
            EXPECT_EQ(s->GetPreSettlementPrice(kMar5), 3496);
        }
        EXPECT_EQ(market_->GetKLineData({1, "ag2406"}), nullptr);  // no front month
        IKLineData* ag = market_->GetKLineData({0, "ag2406"});
        ASSERT_NE(ag, nullptr);
        EXPECT_EQ(ag->GetMinFirst(), 0u);  // one quote: no delta, no bar
        EXPECT_EQ(ag->GetLastPrice(), 5800);
    }

    // Day and minute history from the market-download server, paged, merged into the series of
    // the contract: older days and minutes go behind the live ones, a minute held from the live
    // quotes is replaced by the server's bar, today's live day bar stays.
    void HistoryPages() {
        const SKLineKey key{0, "rb2410"};
        KdataWatch watch(key);
        market_->AddKdataObserver(&watch);
        ASSERT_EQ(market_->QueryAllDayKLine(key), CMD_RET_SENT);
        SMinKLineRange range{static_cast<int>(kMar4), static_cast<int>(kMar5), 0};
        ASSERT_EQ(market_->QueryMinKLineByRange(key, &range), CMD_RET_SENT);
        const bool finished =
            WaitFor([&] { return watch.finished.count(505) && watch.finished.count(504); });
        market_->RemoveKdataObserver(&watch);
        ASSERT_TRUE(finished) << down_->Stderr();
        EXPECT_EQ(watch.finished[505], 2u);
        EXPECT_EQ(watch.finished[504], 5u);

        // Turnover of a server bar: multiplier 10 x volume x average, in hundredths.
        // clang-format off
        const SBarRow minutes[] = {
            kLiveMinutes[0],
            {C,     At(kMar5At0, 10, 0, 0),           kMar5, 3499, 3506, 3498, 3503, 16, 56032000,  3502},
            {C + 1, At(kMar5At0, 9, 59, 0),           kMar5, 3497, 3500, 3496, 3499, 14, 48972000,  3498},
            {C + 2, At(kMar5At0, 9, 58, 0),           kMar5, 3495, 3498, 3494, 3497, 12, 41952000,  3496},
            {C + 3, At(kMar5At0 - 86400, 14, 59, 0),  kMar4, 3491, 3493, 3489, 3490, 25, 87275000,  3491},
            {C + 4, At(kMar5At0 - 86400, 14, 58, 0),  kMar4, 3488, 3492, 3487, 3491, 30, 104670000, 3489},
        };
        const SBarRow days[] = {
            kLiveDay,
            {C + 1, kMar5At0 - 86400,     kMar4, 3452, 3495, 3450, 3490, 1000, 3476000000, 3476},
            {C + 2, kMar5At0 - 4 * 86400, kMar1, 3440, 3460, 3431, 3452, 900,  3103200000, 3448},
        };
        // clang-format on
        IKLineData* s = market_->GetKLineData(key);
        ASSERT_EQ(s->GetMinFirst(), C - 1);
        ASSERT_EQ(s->GetMinLast(), C + 4);
        ASSERT_EQ(s->GetDayFirst(), C);
        ASSERT_EQ(s->GetDayLast(), C + 2);
        ExpectBars(*s, minutes, days);
        EXPECT_EQ(s->GetMinFirstOfDay(kMar5), C - 1);
        EXPECT_EQ(s->GetMinLastOfDay(kMar5), C + 2);
        EXPECT_EQ(s->GetMinFirstOfDay(kMar4), C + 3);
        EXPECT_EQ(s->GetMinLastOfDay(kMar4), C + 4);
        EXPECT_EQ(s->FindDayBelow(kMar4), kMar1);

        // The continuous-contract series was not asked for and holds the live bars only.
        IKLineData* continuous = market_->GetKLineData({1, "rb2410"});
        EXPECT_EQ(continuous->GetMinLast(), C);
        EXPECT_EQ(continuous->GetDayLast(), C);

        // The requests as the server read them: the session's investor and the asked ranges.
        const std::vector<Json::Value> dayAsks = Commands(*down_, 505);
        ASSERT_EQ(dayAsks.size(), 1u);
        EXPECT_EQ(dayAsks[0]["errors"].size(), 0u) << dayAsks[0].toStyledString();
        EXPECT_EQ(dayAsks[0]["json"][2][1].asInt(), kInvestorId);
        EXPECT_EQ(qvEngine::JsonText::Write(dayAsks[0]["json"][3]),
                  R"(["rb2410",{"end_date":20240305,"start_date":19700101}])");
        const std::vector<Json::Value> minuteAsks = Commands(*down_, 504);
        ASSERT_EQ(minuteAsks.size(), 1u);
        EXPECT_EQ(minuteAsks[0]["errors"].size(), 0u) << minuteAsks[0].toStyledString();
        EXPECT_EQ(qvEngine::JsonText::Write(minuteAsks[0]["json"][3]),
                  R"(["rb2410",{"end_date":20240305,"start_date":20240304}])");
    }

    // The last ticks of the contract from the market server the market link chose before: they
    // reach the real-time observers as recent-history ticks with their own deltas, and neither
    // replace the newer live tick of the instrument nor touch the bars.
    void RecentTicks() {
        const std::string chosenBefore = MarketServerAddress();
        pump_->heard.clear();
        market_->QueryRecentMarket("rb2410", 5);
        ASSERT_TRUE(WaitFor([&] { return pump_->heard["rb2410"].size() >= 5; }))
            << marketServer_->Stderr();
        EXPECT_EQ(MarketServerAddress(), chosenBefore);
        const std::vector<Json::Value> asks = Requests(*marketServer_, 507);
        ASSERT_EQ(asks.size(), 1u);
        EXPECT_EQ(asks[0]["errors"].size(), 0u) << asks[0].toStyledString();

        const auto& recent = pump_->heard["rb2410"];
        ASSERT_EQ(recent.size(), 5u);
        for (size_t i = 0; i < recent.size(); ++i) {
            SCOPED_TRACE(i);
            const SMarketInfo& t = *recent[i];
            EXPECT_EQ(t.Type, MARKET_INFO_RECENT);
            EXPECT_EQ(t.TradingDay, kMar5);
            EXPECT_EQ(t.Time, At(kMar5At0, 9, 30, static_cast<int>(i)));
            EXPECT_GT(t.LastPrice, 0);
            EXPECT_EQ(t.LevelCount, 5);
            if (i == 0) {
                EXPECT_EQ(t.VolumeDelta, 0u);
                EXPECT_EQ(t.TurnoverDelta, 0);
            } else {
                EXPECT_EQ(t.VolumeDelta, t.Volume - recent[i - 1]->Volume);
                EXPECT_GT(t.VolumeDelta, 0u);
                EXPECT_EQ(t.TurnoverDelta, t.Turnover - recent[i - 1]->Turnover);
            }
        }
        EXPECT_EQ(market_->GetInstrument("rb2410")->LastTick->Time, At(kMar5At0, 10, 1, 30));
        IKLineData* s = market_->GetKLineData({0, "rb2410"});
        EXPECT_EQ(s->GetMinFirst(), C - 1);
        EXPECT_EQ(s->GetMinLast(), C + 4);
        EXPECT_EQ(s->GetDayFirst(), C);
    }

    // The tick download of one day: the deals the UI module handed the node (here made from the
    // recent ticks) go into the local store once the server reports the day complete; a second
    // request for that day finds it stored and sends nothing.
    void DealDownload() {
        std::vector<qvEngine::RefPtr<SDealInfo>> deals;
        for (const auto& tick : pump_->heard["rb2410"]) {
            qvEngine::RefPtr<SDealInfo> deal = new SDealInfo;
            deal->TradingDay = tick->TradingDay;
            deal->Time = tick->Time;
            deal->Price = tick->LastPrice;
            deal->Volume = tick->VolumeDelta;
            deals.push_back(deal);
        }
        ASSERT_EQ(deals.size(), 5u);
        market_->AddDealMarketData("rb2410", deals);

        // The download rides the download link without opening it: the UI module holds it open.
        DownLinkUser user;
        ASSERT_EQ(market_->AddMarketDownUser(&user), 1);
        SLinkStatus status;
        ASSERT_TRUE(WaitFor(
            [&] { return network_->GetMarketDownStatus(&status)->State == LINKSTATE_CONNECTED; }));
        DownloadWatch watch;
        std::set<std::string> requested;
        ASSERT_EQ(market_->QueryDealMarketData("rb2410", {kMar5}, requested, &watch), 1);
        EXPECT_EQ(requested, (std::set<std::string>{"20240305"}));
        EXPECT_EQ(market_->GetQueryingDealDates()["rb2410"], (std::set<unsigned long>{kMar5}));
        ASSERT_TRUE(WaitFor([&] { return !watch.got.empty() && watch.got.back().code == 100; }))
            << down_->Stderr();
        // Four parts of a quarter day each (a whole day shows 95 until it is complete), then the
        // end.
        const int percents[] = {25, 50, 75, 95, 100};
        ASSERT_EQ(watch.got.size(), std::size(percents));
        for (size_t i = 0; i < watch.got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(watch.got[i].code, percents[i]);
            EXPECT_EQ(watch.got[i].result, i + 1 < watch.got.size() ? 1 : 0);
            EXPECT_EQ(watch.got[i].text, "20240305");
            EXPECT_EQ(watch.got[i].extra, "rb2410");
        }
        EXPECT_TRUE(market_->GetQueryingDealDates()["rb2410"].empty());
        const std::vector<Json::Value> asks = Commands(*down_, 50001);
        ASSERT_EQ(asks.size(), 1u);
        EXPECT_EQ(asks[0]["errors"].size(), 0u) << asks[0].toStyledString();

        std::vector<qvEngine::RefPtr<SDealInfo>> stored;
        ASSERT_EQ(hostLib::CLocalDB::GetDealMarketData("rb2410", kMar5, stored), 1);
        ASSERT_EQ(stored.size(), deals.size());
        for (size_t i = 0; i < stored.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(stored[i]->TradingDay, kMar5);
            EXPECT_EQ(stored[i]->Time, deals[i]->Time);
            EXPECT_EQ(stored[i]->Price, deals[i]->Price);
            EXPECT_EQ(stored[i]->Volume, deals[i]->Volume);
        }

        DownloadWatch again;
        ASSERT_EQ(market_->QueryDealMarketData("rb2410", {kMar5}, requested, &again), 1);
        EXPECT_TRUE(requested.empty());
        ASSERT_EQ(again.got.size(), 1u);
        EXPECT_EQ(again.got[0].result, 2);
        EXPECT_TRUE(market_->GetQueryingDealDates()["rb2410"].empty());  // nothing being fetched
        market_->RemoveMarketDownUser(&user);
        EXPECT_EQ(network_->GetMarketDownStatus(&status)->State, LINKSTATE_CLOSED);
    }

    std::string MarketServerAddress() const {
        std::string host;
        int port = 0;
        network_->GetMarketServer(&host, &port);
        return host + ":" + std::to_string(port);
    }

    std::unique_ptr<qvsim::CPluginSuite> suite_;
    qvClientBase* base_ = nullptr;
    qvNetwork* network_ = nullptr;
    qvMarket* market_ = nullptr;
    std::vector<std::unique_ptr<CSimProcess>> markets_;
    CSimProcess* marketServer_ = nullptr;  // the one the market link chose
    std::unique_ptr<CSimProcess> down_;
    std::unique_ptr<CSimProcess> market_auth_;
    std::unique_ptr<CSimProcess> gateway_;
    std::unique_ptr<CSimProcess> auth_;
    std::unique_ptr<TickPump> pump_;
};

TEST_F(MarketChainE2E, FromLogInToLiveBarsMergedHistoryRecentTicksAndStoredDeals) {
    ASSERT_NO_FATAL_FAILURE(qvsim::LogInThroughGateway(*auth_, *gateway_, "行情链路", kPassword));
    const SMandatoryInfo* session = network_->GetMandatoryInfo();
    EXPECT_EQ(session->InvestorId, kInvestorId);
    EXPECT_EQ(session->SessionKey, kSessionKey);

    ASSERT_NO_FATAL_FAILURE(MarketLogIn());
    ASSERT_NO_FATAL_FAILURE(InstrumentList());
    market_->CreateKLineDatas();
    ASSERT_NO_FATAL_FAILURE(LiveQuotes());
    ASSERT_NO_FATAL_FAILURE(LiveBars());
    ASSERT_NO_FATAL_FAILURE(HistoryPages());
    ASSERT_NO_FATAL_FAILURE(RecentTicks());
    ASSERT_NO_FATAL_FAILURE(DealDownload());
}

}  // namespace
