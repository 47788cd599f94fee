// The market node's history queries against the simulated market-download and market servers on
// loopback: the time, network and client-base plug-ins loaded through the registry, the market
// node made here so that every result it hands to its series can be watched. Day and minute bars
// come in pages and are merged into the K-line series; recent ticks come over the market link; a
// tick download carries the log-in password and is stored in the local store. A link that drops
// in the middle of a page, pages that never end, answers that come too late or late but in time
// end every waiting query as the node says, and the series stays whole.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BrokerSession.h"
#include "LoopWait.h"
#include "MarketNode.h"
#include "MarketResults.h"
#include "PluginSuite.h"
#include "QuoteBytes.h"
#include "SimProcess.h"
#include "TickConsumer.h"
#include "history/KLineHistoryCmds.h"
#include "history/RecentMarketCmd.h"
#include "hostLib/AtomicFile.h"
#include "hostLib/CommandMgr.h"
#include "hostLib/DealInfo.h"
#include "hostLib/LocalDB.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/qvCore.h"
#include "qvEngine/session/AuthenInfo.h"
#include "qvTime/TimeWrap.h"

using qvsim::CSimProcess;
using qvsim::RunLoopUntil;
using Strings = std::vector<std::string>;

namespace {

constexpr char kPassword[] = "e2e-下载-password";
constexpr unsigned kAnswerTimeoutMs = 1500;
constexpr char kCode[] = "rb2405";
const SKLineKey kKey{0, kCode};
const SKLineKey kContinuous{1, kCode};

// Every result the node hands to its series and broadcast observers.
class RecordingNode : public qvMarketImpl {
public:
    struct SDispatched {
        SKLineResult result;
        std::vector<uint32_t> days;  // trading day of each bar
    };
    void DispatchKdata(std::vector<qvEngine::RefPtr<SKLineData>>* bars,
                       SKLineResult result) override {
        SDispatched d{result, {}};
        for (size_t k = 0; bars != nullptr && k < bars->size(); ++k) {
            d.days.push_back((*bars)[k]->TradingDay);
        }
        dispatched.push_back(std::move(d));
        qvMarketImpl::DispatchKdata(bars, result);
    }
    std::vector<SDispatched> dispatched;
};

class DownRecorder : public qvEngine::IDownMarketObserver {
public:
    void Update(qvEngine::SBasicFeedback& f) override { got.push_back(f); }
    // The last notice: done (result 0), nothing to fetch (2) or failed (code -1).
    bool Ended() const { return !got.empty() && (got.back().result != 1 || got.back().code < 0); }
    std::vector<qvEngine::SBasicFeedback> got;
};

// What a chart hears of the bars of its key (Flags 1: among the node's broadcast observers), or,
// with Flags 0, what the caller of an observer-only query hears; both read the failure flag.
class KdataWatch : public qvEngine::IKdataNotifyObserver, public qvEngine::IKdataObserver {
public:
    KdataWatch(int flags, const SKLineKey& key) {
        Flags = flags;
        Kind = key.Kind;
        Code = key.Code;
    }
    void Update(std::vector<qvEngine::RefPtr<SKLineData>>& bars, int code) override {
        got.push_back({code, Failed, bars.size()});
    }
    void Update(std::vector<qvEngine::RefPtr<SKLineData>>&, SKLineResult&) override {}
    using qvEngine::IKdataObserver::Update;
    struct SHeard {
        int code;
        int failed;
        size_t bars;
        bool operator==(const SHeard&) const = default;
    };
    std::vector<SHeard> got;
};

class AuthenRecorder : public qvEngine::IAuthenObserver {
public:
    void Update(SAuthenInfo* info) override { got.emplace_back(info); }
    std::vector<qvEngine::RefPtr<SAuthenInfo>> got;
};

// A user that holds the download link open, as the caller of a tick download does.
class DownLinkUser : public IPnPNetUser {
public:
    void OnLinkClosed() override { ++closed; }
    int closed = 0;
};

// The quotes-stored message of the recent ticks, consumed as the trading library does.
class QuotesStored : public qvEngine::MsgObserver {
public:
    explicit QuotesStored(qvMarket& node) : node_(node) {
        qvEngine::MessageMgr::Instance()->Reg(this, market::CRecentMarketCmd::kQuotesStored);
    }
    ~QuotesStored() override { qvEngine::MessageMgr::Instance()->UnReg(this); }
    int OnMessage(unsigned, uintptr_t, intptr_t) override {
        market::test::ConsumePendingTicks(node_);
        ++count;
        return 1;
    }
    qvMarket& node_;
    int count = 0;
};

struct SDayBar {
    const char* day;
    int64_t open, close, high, low, avg, volume;
};

class MarketHistoryE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        suite_ = new qvsim::CPluginSuite({"libqvTime.so", "libqvNetwork.so", "libqvClientBase.so"});
        std::string error;
        ASSERT_TRUE(suite_->Start(qvsim::kDummyRc4Key, qvsim::kDummyToken, &error)) << error;
        network_ = qvGetNode<qvNetwork>(NODE_NETWORK);
        base_ = qvGetNode<qvClientBase>(NODE_CLIENT_BASE);
        ASSERT_TRUE(network_ && base_ && hostLib::CommandMgr::Instance());
    }
    static void TearDownTestSuite() {
        delete suite_;
        suite_ = nullptr;
    }

    // A fresh node per test, holding the series of the subscribed instrument.
    void SetUp() override {
        ASSERT_NE(network_, nullptr);
        hostLib::CommandMgr::Instance()->SetTimeout(kAnswerTimeoutMs);
        node_ = std::make_unique<RecordingNode>();
        qvCore::Instance()->AddNode(NODE_MARKET, node_.get());
        node_->Init();
        qvEngine::RefPtr<SInstrument> in = new SInstrument;
        in->id = 42;
        in->code = kCode;
        in->product_code = "rb";
        in->ctp_end_deliv_date = "99991231";  // the front month of its variety whatever today is
        node_->ReplaceInstruments(false, {{kCode, in}});
        node_->ReplaceInstruments(true, {{kCode, in}});
        node_->CreateKLineDatas();
        ASSERT_NE(Series(), nullptr);
        ASSERT_NE(node_->GetKLineData(kContinuous), nullptr);
    }
    void TearDown() override {
        network_->CloseMarketDownServer();
        network_->CloseMarketServer();
        RunLoopUntil([] { return hostLib::CommandMgr::Instance()->PendingCount() == 0; });
        qvCore::Instance()->RemoveNode(NODE_MARKET);
        node_.reset();
        network_->GetServerList()->MarketDown.clear();
        network_->GetServerList()->Market.clear();
    }

    // A download server, made the node's download server.
    std::unique_ptr<CSimProcess> StartDown(const Strings& args) {
        std::unique_ptr<CSimProcess> sim = qvsim::StartSim("market_down_server.py", args);
        if (sim) {
            network_->GetServerList()->MarketDown = {{"127.0.0.1", sim->Port()}};
        }
        return sim;
    }
    // A --bars file of day bars of the instrument.
    static std::string DayBarsFile(const std::string& name, const std::vector<SDayBar>& bars) {
        Json::Value items(Json::arrayValue);
        for (const SDayBar& b : bars) {
            Json::Value item(Json::objectValue);
            item["trading_day"] = b.day;
            Json::Value kline(Json::arrayValue);
            kline.append(kCode);
            for (int64_t v : {b.open, b.close, b.high, b.low, b.avg, b.volume}) {
                kline.append(Json::Int64(v));
            }
            item["kline"] = kline;
            items.append(item);
        }
        Json::Value file(Json::objectValue);
        file["day"][kCode] = items;
        const std::string path = suite_->Folder() + "/" + name;
        EXPECT_TRUE(hostLib::WriteFileAtomically(path, qvEngine::JsonText::Write(file), 0600));
        return path;
    }

    static IKLineData* Series(const SKLineKey& key = kKey) { return node_->GetKLineData(key); }
    // The trading days of the series' day bars, newest first.
    static std::vector<uint32_t> Days(const SKLineKey& key = kKey) {
        std::vector<uint32_t> days;
        IKLineData* s = Series(key);
        for (uint32_t i = s->GetDayFirst(); i != 0 && i <= s->GetDayLast(); ++i) {
            days.push_back(s->GetDayBar(i)->TradingDay);
        }
        return days;
    }
    static std::vector<SKLineBar> DayBars() {
        std::vector<SKLineBar> bars;
        IKLineData* s = Series();
        for (uint32_t i = s->GetDayFirst(); i != 0 && i <= s->GetDayLast(); ++i) {
            bars.push_back(*s->GetDayBar(i));
        }
        return bars;
    }
    // Every day bar and the minute bars of 2024-03-05 of key, from a server holding kMarchBars
    // that pages by four; the server once both results are out (null on failure).
    std::unique_ptr<CSimProcess> QueryMarch(const SKLineKey& key, int minuteMode);
    static bool Dispatched(size_t count) {
        return RunLoopUntil([&] { return node_->dispatched.size() >= count; },
                            std::chrono::milliseconds(kAnswerTimeoutMs + 5000));
    }
    static std::vector<Json::Value> Requests(const CSimProcess& sim) {
        return sim.Records("frame");
    }

    // Authenticates with kPassword against an authentication server whose answer names the
    // download server.
    void Authenticate(int downPort) {
        auth_ = qvsim::StartSim("auth_server.py",
                                {"--rc4-key", qvsim::kDummyRc4Key, "--token", qvsim::kDummyToken,
                                 "--market-down-server", "127.0.0.1:" + std::to_string(downPort)});
        ASSERT_TRUE(auth_);
        qvEngine::ClientLoginInfo* login = base_->GetClientLoginInfo();
        login->Line = 1;
        auto& entry = login->Servers["Trade"];
        entry.CtcHost = entry.CncHost = "127.0.0.1";
        entry.CtcPort = entry.CncPort = auth_->Port();
        base_->SetClientMode(0);
        base_->SetLoginState(LOGIN_IDLE);
        AuthenRecorder observer;
        qvEngine::SAuthenInput input;
        input.Client("历史测试", kPassword, qvEngine::MODE_SIMULATED, 0);
        base_->Authenticate(input, &observer);
        ASSERT_TRUE(RunLoopUntil([&] { return !observer.got.empty(); }));
        ASSERT_EQ(observer.got[0]->Result, AUTHEN_PASSED) << observer.got[0]->Text;
        ASSERT_EQ(network_->GetServerList()->MarketDown,
                  (std::set<SServerAddr>{{"127.0.0.1", downPort}}));
    }

    // Holds the download link open until connected.
    void HoldDownLink(DownLinkUser& user) {
        ASSERT_EQ(node_->AddMarketDownUser(&user), 1);
        SLinkStatus status;
        ASSERT_TRUE(RunLoopUntil(
            [&] { return network_->GetMarketDownStatus(&status)->State == LINKSTATE_CONNECTED; }));
    }

    static qvsim::CPluginSuite* suite_;
    static qvNetwork* network_;
    static qvClientBase* base_;
    static std::unique_ptr<RecordingNode> node_;
    std::unique_ptr<CSimProcess> auth_;
};

qvsim::CPluginSuite* MarketHistoryE2E::suite_ = nullptr;
qvNetwork* MarketHistoryE2E::network_ = nullptr;
qvClientBase* MarketHistoryE2E::base_ = nullptr;
std::unique_ptr<RecordingNode> MarketHistoryE2E::node_;

const std::vector<SDayBar> kMarchBars = {
    {"2024-03-01", 3000, 3010, 3020, 2990, 3005, 40},
    {"2024-03-04", 3010, 3030, 3040, 3000, 3020, 41},
    {"2024-03-05", 3030, 3025, 3050, 3020, 3031, 42},
    {"2024-03-06", 3025, 3060, 3066, 3011, 3044, -1},  // no bar
    {"2024-03-07", 3060, 3055, 3070, 3050, 3059, 44},
    {"2024-03-08", 3055, 3090, 3095, 3054, 3077, 45},
    {"2024-03-11", 3090, 3080, 3100, 3070, 3085, 46},
    {"2024-03-12", 3080, 3100, 3110, 3075, 3095, 47},
    {"2024-03-13", 3100, 3120, 3125, 3098, 3111, 48},
    {"2024-03-14", 3120, 3115, 3130, 3101, 3117, 49},
    {"2024-03-15", 3115, 3140, 3150, 3110, 3133, 50},
};

// Day bars and a minute day in pages of four reach the series whole: every bar,
// in trading-day order, with the server's figures; a bar without volume is left out.
std::unique_ptr<CSimProcess> MarketHistoryE2E::QueryMarch(const SKLineKey& key, int minuteMode) {
    auto down = StartDown({"--page-size", "4", "--bars", DayBarsFile("march.json", kMarchBars)});
    const SMinKLineRange day{20240305, 20240305, minuteMode};
    if (!down || node_->QueryAllDayKLine(key) != CMD_RET_SENT ||
        node_->QueryMinKLineByRange(key, &day) != CMD_RET_SENT || !Dispatched(2)) {
        ADD_FAILURE() << "no results" << (down ? down->Stderr() : std::string());
        return nullptr;
    }
    return down;
}

TEST_F(MarketHistoryE2E, DayAndMinutePagesAreMergedIntoTheSeries) {
    auto down = QueryMarch(kKey, 0);
    ASSERT_TRUE(down);

    ASSERT_EQ(node_->dispatched[0].result.Code, 505);
    EXPECT_EQ(node_->dispatched[0].result.Failed, 0);
    EXPECT_EQ(node_->dispatched[0].days.size(), 10u);
    std::vector<SDayBar> expected;
    for (const SDayBar& b : kMarchBars) {
        if (b.volume >= 0) {
            expected.insert(expected.begin(), b);  // newest first
        }
    }
    const std::vector<SKLineBar> bars = DayBars();
    ASSERT_EQ(bars.size(), expected.size());
    for (size_t i = 0; i < bars.size(); ++i) {
        SCOPED_TRACE(expected[i].day);
        EXPECT_EQ(bars[i].TradingDay, TimeWrap::String2Date(expected[i].day));
        EXPECT_EQ(bars[i].Time, TimeWrap::String2Gmt(expected[i].day));
        EXPECT_EQ((std::vector<int64_t>{bars[i].Open, bars[i].Close, bars[i].High, bars[i].Low,
                                        bars[i].AvgPrice, bars[i].Volume}),
                  (std::vector<int64_t>{expected[i].open, expected[i].close, expected[i].high,
                                        expected[i].low, expected[i].avg, expected[i].volume}));
    }

    // The minute day: 225 bars from 09:00 to 14:59, oldest at the highest index.
    const RecordingNode::SDispatched& minutes = node_->dispatched[1];
    EXPECT_EQ(minutes.result.Code, 504);
    EXPECT_EQ(minutes.result.Failed, 0);
    EXPECT_EQ((std::vector<int>{minutes.result.From, minutes.result.To, minutes.result.Mode}),
              (std::vector<int>{20240305, 20240305, 0}));
    IKLineData* s = Series();
    const uint32_t oldest = s->GetMinLastOfDay(20240305);
    const uint32_t newest = s->GetMinFirstOfDay(20240305);
    ASSERT_NE(oldest, 0u);
    EXPECT_EQ(oldest - newest + 1, 225u);
    const int64_t midnight = TimeWrap::String2Gmt("2024-03-05");
    EXPECT_EQ(s->GetMinBar(oldest)->Time, midnight + 9 * 3600);
    EXPECT_EQ(s->GetMinBar(newest)->Time, midnight + 14 * 3600 + 59 * 60);
    for (uint32_t i = newest; i < oldest; ++i) {
        ASSERT_GT(s->GetMinBar(i)->Time, s->GetMinBar(i + 1)->Time) << i;
        ASSERT_GE(s->GetMinBar(i)->High, s->GetMinBar(i)->Low) << i;
    }

    // What the server read: 10003 on every page but the last, the requests as the server takes
    // them.
    const std::vector<Json::Value> requests = Requests(*down);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0]["pages"].asInt(), 3);   // 11 items
    EXPECT_EQ(requests[1]["pages"].asInt(), 57);  // 225 minutes
    for (const Json::Value& r : requests) {
        EXPECT_EQ(r["errors"].size(), 0u) << r.toStyledString();
        EXPECT_EQ(r["json"][2][2].asString(), "<redacted>");
    }
    EXPECT_EQ(hostLib::CommandMgr::Instance()->PendingCount(), 0u);
}

// The continuous-contract series of the front month takes its day bars (every bar with its five
// prices above 0) and one minute day from one answer each.
TEST_F(MarketHistoryE2E, ContinuousContractBarsReachTheirSeries) {
    auto down = QueryMarch(kContinuous, 3);
    ASSERT_TRUE(down);
    ASSERT_EQ(Requests(*down).size(), 2u);
    EXPECT_EQ(Requests(*down)[0]["json"][0].asInt(), 50011);
    EXPECT_EQ(Requests(*down)[1]["json"][0].asInt(), 50005);
    for (const Json::Value& r : Requests(*down)) {
        EXPECT_EQ(r["errors"].size(), 0u) << r.toStyledString();
    }
    EXPECT_EQ((std::pair{node_->dispatched[0].result.Code, node_->dispatched[0].result.Failed}),
              (std::pair{505, 0}));
    EXPECT_EQ((std::pair{node_->dispatched[1].result.Code, node_->dispatched[1].result.Failed}),
              (std::pair{504, 0}));
    EXPECT_EQ(Days(kContinuous).size(), kMarchBars.size());
    EXPECT_EQ(Days(kContinuous).front(), 20240315u);
    IKLineData* s = Series(kContinuous);
    EXPECT_EQ(s->GetMinLastOfDay(20240305) - s->GetMinFirstOfDay(20240305) + 1, 225u);
    EXPECT_EQ(s->GetMinBar(s->GetMinLastOfDay(20240305))->Time,
              TimeWrap::String2Gmt("2024-03-05") + 9 * 3600);
    EXPECT_EQ(Series()->GetDayFirst(), 0u);  // the contract's own series is another
}

// The last five ticks of the instrument come over the market link and become its last tick.
TEST_F(MarketHistoryE2E, RecentTicksReachTheInstrument) {
    auto market = qvsim::StartSim("market_server.py", {});
    ASSERT_TRUE(market);
    network_->GetServerList()->Market = {{"127.0.0.1", market->Port()}};
    QuotesStored stored(*node_);
    node_->QueryRecentMarket(kCode, 5);
    ASSERT_TRUE(RunLoopUntil([&] { return stored.count > 0; })) << market->Stderr();
    const SInstrument* in = node_->GetInstrument(kCode);
    ASSERT_TRUE(in && in->LastTick);
    const SMarketInfo& tick = *in->LastTick;
    EXPECT_EQ(tick.Type, MARKET_INFO_RECENT);
    EXPECT_EQ(tick.Code, kCode);
    EXPECT_EQ(tick.TradingDay, 20240305u);
    EXPECT_EQ(tick.Time, TimeWrap::String2Gmt("2024-03-05") + 9 * 3600 + 30 * 60 + 4);
    EXPECT_EQ(tick.LevelCount, 5);
    EXPECT_GT(tick.Volume, 0u);
    EXPECT_GT(tick.LastPrice, 0);
    const std::vector<Json::Value> requests = market->Records("request");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["code"].asInt(), 507);
    EXPECT_EQ(requests[0]["errors"].size(), 0u) << requests[0].toStyledString();
    EXPECT_EQ(qvEngine::JsonText::Write(requests[0]["json"][2]), R"(["rb2405",5])");
}

// A tick download after the log-in: its header carries the log-in password, which the server
// checks; the progress reaches the caller, and the day's deals are stored and read back. A day
// stored is not asked for again.
TEST_F(MarketHistoryE2E, TickDownloadIsStoredAndReadBack) {
    auto down = qvsim::StartSim("market_down_server.py", {"--password", kPassword});
    ASSERT_TRUE(down);
    Authenticate(down->Port());
    DownLinkUser user;
    HoldDownLink(user);
    std::vector<qvEngine::RefPtr<SDealInfo>> deals;
    for (int k = 0; k < 3; ++k) {
        qvEngine::RefPtr<SDealInfo> deal = new SDealInfo;
        deal->TradingDay = 20240305;
        deal->Time = 1709602200 + k;
        deal->Price = 3500 + k;
        deal->Volume = 2 + k;
        deals.push_back(deal);
    }
    node_->AddDealMarketData(kCode, deals);

    DownRecorder observer;
    std::set<std::string> requested;
    ASSERT_EQ(node_->QueryDealMarketData(kCode, {20240305}, requested, &observer), 1);
    EXPECT_EQ(requested, std::set<std::string>{"20240305"});
    ASSERT_TRUE(RunLoopUntil([&] { return observer.Ended(); })) << down->Stderr();
    std::vector<std::pair<int, int>> progress;
    for (const qvEngine::SBasicFeedback& f : observer.got) {
        progress.emplace_back(f.code, f.result);
        EXPECT_EQ(f.text, "20240305");
        EXPECT_EQ(f.extra, kCode);
    }
    EXPECT_EQ(progress,
              (std::vector<std::pair<int, int>>{{25, 1}, {50, 1}, {75, 1}, {95, 1}, {100, 0}}));

    std::vector<qvEngine::RefPtr<SDealInfo>> stored;
    ASSERT_EQ(hostLib::CLocalDB::GetDealMarketData(kCode, 20240305, stored), 1);
    ASSERT_EQ(stored.size(), deals.size());
    for (size_t k = 0; k < deals.size(); ++k) {
        EXPECT_EQ(stored[k]->Time, deals[k]->Time);
        EXPECT_EQ(stored[k]->Price, deals[k]->Price);
        EXPECT_EQ(stored[k]->Volume, deals[k]->Volume);
    }
    observer.got.clear();
    ASSERT_EQ(node_->QueryDealMarketData(kCode, {20240305}, requested, &observer), 1);
    EXPECT_TRUE(requested.empty());
    ASSERT_EQ(observer.got.size(), 1u);
    EXPECT_EQ(observer.got[0].result, 2);

    const std::vector<Json::Value> requests = Requests(*down);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0]["password_ok"].asBool());
    EXPECT_EQ(requests[0]["errors"].size(), 0u) << requests[0].toStyledString();
    EXPECT_EQ(requests[0]["json"][2][1].asString(), "<redacted>");
    EXPECT_EQ(qvEngine::JsonText::Write(requests[0]["json"][3]), R"(["rb2405","20240305"])");
    node_->RemoveMarketDownUser(&user);
}

// A server that knows another password closes the link: the download fails, nothing is stored and
// the day may be asked for again. Without a download link the caller hears of the failure at once.
TEST_F(MarketHistoryE2E, RefusedOrUnsentTickDownloadFailsAndStoresNothing) {
    auto down = qvsim::StartSim("market_down_server.py", {"--password", "another-password"});
    ASSERT_TRUE(down);
    Authenticate(down->Port());
    DownLinkUser user;
    HoldDownLink(user);
    DownRecorder observer;
    std::set<std::string> requested;
    node_->QueryDealMarketData(kCode, {20240306}, requested, &observer);
    ASSERT_TRUE(RunLoopUntil([&] { return observer.Ended(); })) << down->Stderr();
    ASSERT_EQ(observer.got.size(), 1u);
    EXPECT_EQ((std::pair{observer.got[0].code, observer.got[0].result}), (std::pair{-1, 1}));
    EXPECT_EQ(user.closed, 1);
    EXPECT_TRUE(node_->GetQueryingDealDates()[kCode].empty());
    std::set<unsigned long> found;
    hostLib::CLocalDB::HasDealMarketData(kCode, {20240306}, found);
    EXPECT_TRUE(found.empty());
    ASSERT_EQ(Requests(*down).size(), 1u);
    EXPECT_FALSE(Requests(*down)[0]["password_ok"].asBool());

    // The link is closed now and nothing holds it.
    observer.got.clear();
    node_->QueryDealMarketData(kCode, {20240306}, requested, &observer);
    ASSERT_EQ(observer.got.size(), 1u);
    EXPECT_EQ((std::pair{observer.got[0].code, observer.got[0].result}), (std::pair{-1, 1}));
    EXPECT_TRUE(node_->GetQueryingDealDates()[kCode].empty());
}

// The link drops in the middle of the second page of a day query while a minute query waits
// behind it: both end as failed, the first page's bars are loaded, nothing of the cut page is,
// and the bars the series held before are unchanged.
TEST_F(MarketHistoryE2E, LinkDroppedMidPageEndsTheWaitingQueriesAndKeepsTheSeriesWhole) {
    {
        auto before = StartDown(
            {"--bars", DayBarsFile("early.json", {kMarchBars.begin(), kMarchBars.begin() + 3})});
        ASSERT_TRUE(before);
        const int sent = node_->QueryAllDayKLine(kKey);
        ASSERT_EQ(sent, CMD_RET_SENT);
        ASSERT_TRUE(Dispatched(1));
    }
    const std::vector<SKLineBar> held = DayBars();
    ASSERT_EQ(held.size(), 3u);

    auto down = StartDown({"--page-size", "3", "--drop-mid-page", "2", "--bars",
                           DayBarsFile("late.json", {kMarchBars.begin() + 4, kMarchBars.end()})});
    ASSERT_TRUE(down);
    ASSERT_EQ(node_->QueryAllDayKLine(kKey), CMD_RET_SENT);
    const SMinKLineRange day{20240305, 20240305, 3};
    ASSERT_EQ(node_->QueryMinKLineByRange(kKey, &day), CMD_RET_SENT);
    ASSERT_TRUE(Dispatched(3)) << down->Stderr();
    ASSERT_TRUE(RunLoopUntil([] { return hostLib::CommandMgr::Instance()->PendingCount() == 0; }));

    ASSERT_EQ(node_->dispatched.size(), 3u);
    const RecordingNode::SDispatched& days = node_->dispatched[1];
    const RecordingNode::SDispatched& minutes = node_->dispatched[2];
    EXPECT_EQ((std::pair{days.result.Code, days.result.Failed}), (std::pair{505, 1}));
    EXPECT_EQ(days.days, (std::vector<uint32_t>{20240307, 20240308, 20240311}));
    EXPECT_EQ((std::pair{minutes.result.Code, minutes.result.Failed}), (std::pair{504, 1}));
    EXPECT_TRUE(minutes.days.empty());
    EXPECT_EQ(Days(),
              (std::vector<uint32_t>{20240311, 20240308, 20240307, 20240305, 20240304, 20240301}));
    const std::vector<SKLineBar> after = DayBars();
    for (size_t k = 0; k < held.size(); ++k) {
        const SKLineBar& was = held[k];
        const SKLineBar& is = after[after.size() - held.size() + k];
        EXPECT_EQ((std::vector<int64_t>{is.Time, is.TradingDay, is.Open, is.Close, is.High, is.Low,
                                        is.Volume, is.AvgPrice}),
                  (std::vector<int64_t>{was.Time, was.TradingDay, was.Open, was.Close, was.High,
                                        was.Low, was.Volume, was.AvgPrice}));
    }
    EXPECT_EQ(Series()->GetMinFirst(), 0u);
    ASSERT_EQ(down->Records("drop").size(), 1u);
    SLinkStatus status;
    EXPECT_EQ(network_->GetMarketDownStatus(&status)->State, LINKSTATE_CLOSED);
}

// A day query cut in the middle of its second page reaches a chart of its key as failed, with the
// bars of the first page; an observer-only minute query cut with it reaches its caller as failed
// (and the chart too), instead of leaving the caller waiting.
TEST_F(MarketHistoryE2E, ACutQueryReachesTheChartAndTheCallerAsFailed) {
    auto down = StartDown({"--page-size", "3", "--drop-mid-page", "2", "--bars",
                           DayBarsFile("cut.json", {kMarchBars.begin() + 4, kMarchBars.end()})});
    ASSERT_TRUE(down);
    KdataWatch chart(1, kKey);
    KdataWatch caller(0, kKey);
    node_->AddKdataObserver(&chart);
    ASSERT_EQ(node_->QueryAllDayKLine(kKey), CMD_RET_SENT);
    node_->QueryMinKLine(kKey, 20240305, 20240305, &caller);
    ASSERT_TRUE(RunLoopUntil([&] { return chart.got.size() == 2 && caller.got.size() == 1; },
                             std::chrono::milliseconds(kAnswerTimeoutMs + 5000)))
        << down->Stderr();
    EXPECT_EQ(chart.got, (std::vector<KdataWatch::SHeard>{{505, 1, 3}, {504, 1, 0}}));
    EXPECT_EQ(caller.got, (std::vector<KdataWatch::SHeard>{{504, 1, 0}}));
    node_->RemoveKdataObserver(&chart);
}

// Minute pages of a trading day that opens with a night session over midnight land on the minutes
// the live bars of that night have: the live night bars of trading day 2024-03-05 (from 21:00 of
// 03-04 to 02:29 of 03-05) and the day's 504 pages make one bar per minute, 330 of the night and
// 225 of the day, the oldest at 21:00 of the evening before.
TEST_F(MarketHistoryE2E, MinutePagesAcrossMidnightMeetTheLiveNightBars) {
    market::TradingSigParam signals;
    signals.Code = market::CMD_TRADING_SIGNALS;
    signals.Signals["rb"] = {{0, -3 * 3600},        {1, 2 * 3600 + 1800},  {0, 9 * 3600},
                             {1, 10 * 3600 + 900},  {0, 10 * 3600 + 1800}, {1, 11 * 3600 + 1800},
                             {0, 13 * 3600 + 1800}, {3, 15 * 3600}};
    node_->Update(&signals);
    struct SLive {
        uint32_t actionDay;
        const char* time;
        uint32_t volume;
    };
    const SLive live[] = {{20240304, "21:00:05.000", 10},
                          {20240304, "21:00:30.000", 15},
                          {20240304, "23:59:50.000", 20},
                          {20240305, "00:00:10.000", 30},
                          {20240305, "02:29:30.000", 35}};
    DecoderState bases;
    for (const SLive& t : live) {
        market::test::SQuoteSpec q;
        q.InstrumentNo = 42;
        q.TradingDay = 20240305;
        q.ActionDay = t.actionDay;
        q.Time = t.time;
        q.Volume = t.volume;
        q.Turnover = int64_t{t.volume} * 35000;
        const std::string record = market::test::QuoteBytes(q);
        node_->OnRealMarketData(record.data(), static_cast<int>(record.size()), bases);
    }
    market::test::ConsumePendingTicks(*node_);
    IKLineData* s = Series();
    const int64_t mar5 = TimeWrap::String2Gmt("2024-03-05");
    ASSERT_EQ(s->GetMinLastOfDay(20240305) - s->GetMinFirstOfDay(20240305) + 1, 4u);
    EXPECT_EQ(s->GetMinBar(s->GetMinLastOfDay(20240305))->Time, mar5 - 3 * 3600);

    auto down = StartDown({"--night-codes", kCode, "--page-size", "100"});
    ASSERT_TRUE(down);
    const SMinKLineRange day{20240305, 20240305, 3};
    ASSERT_EQ(node_->QueryMinKLineByRange(kKey, &day), CMD_RET_SENT);
    ASSERT_TRUE(Dispatched(1)) << down->Stderr();
    ASSERT_EQ(node_->dispatched[0].result.Failed, 0);
    ASSERT_EQ(node_->dispatched[0].days.size(), 555u);

    const uint32_t oldest = s->GetMinLastOfDay(20240305);
    const uint32_t newest = s->GetMinFirstOfDay(20240305);
    EXPECT_EQ(oldest - newest + 1, 555u);
    EXPECT_EQ(s->GetMinFirst(), newest);  // no bar of another day, nor one beside the day's
    EXPECT_EQ(s->GetMinLast(), oldest);
    EXPECT_EQ(s->GetMinBar(oldest)->Time, mar5 - 3 * 3600);        // 21:00 of 03-04
    EXPECT_EQ(s->GetMinBar(oldest - 179)->Time, mar5 - 60);        // 23:59
    EXPECT_EQ(s->GetMinBar(oldest - 180)->Time, mar5);             // midnight
    EXPECT_EQ(s->GetMinBar(oldest - 329)->Time, mar5 + 149 * 60);  // 02:29
    EXPECT_EQ(s->GetMinBar(oldest - 330)->Time, mar5 + 9 * 3600);  // 09:00
    EXPECT_EQ(s->GetMinBar(newest)->Time, mar5 + 14 * 3600 + 59 * 60);
    for (uint32_t i = newest; i < oldest; ++i) {
        ASSERT_GT(s->GetMinBar(i)->Time, s->GetMinBar(i + 1)->Time) << i;
        ASSERT_EQ(s->GetMinBar(i)->TradingDay, 20240305u) << i;
    }
}

// Pages that never end: bars up to the query's cap, or empty pages, end the query as failed; an
// answer slower than the time-out fails, one slow but within it completes.
TEST_F(MarketHistoryE2E, EndlessPagesEndAtTheCapOrTheTimeOutAndASlowAnswerCompletes) {
    struct SCase {
        const char* name;
        Strings args;
        int from;  // the history holds the weekdays of 2024 from 01-02 on
        unsigned timeoutMs;
        int failed;
        size_t bars;
    };
    const SCase cases[] = {
        {"endless pages of bars", {"--endless-pages", "--page-size", "7"}, 20240101, 1500, 1, 1000},
        {"endless empty pages", {"--endless-pages"}, 20300101, 1500, 1, 0},
        {"pages later than the time-out",
         {"--endless-pages", "--delay", "1200"},
         20240101,
         400,
         1,
         0},
        {"slow but in time", {"--slow", "500"}, 20240101, 3000, 0, 261},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        hostLib::CommandMgr::Instance()->SetTimeout(c.timeoutMs);
        node_->dispatched.clear();
        auto down = StartDown(c.args);
        ASSERT_TRUE(down);
        qvEngine::RefPtr<market::CQryDayDataCmd> cmd =
            new market::CQryDayDataCmd(kKey, c.from, 99991231);
        cmd->SetMaxBars(1000);
        ASSERT_EQ(market::Send(cmd.get(), nullptr), CMD_RET_SENT);
        ASSERT_TRUE(Dispatched(1)) << down->Stderr();
        EXPECT_TRUE(cmd->Ended());
        EXPECT_EQ(node_->dispatched[0].result.Failed, c.failed);
        EXPECT_EQ(node_->dispatched[0].days.size(), c.bars);
        EXPECT_FALSE(hostLib::CommandMgr::Instance()->IsPending(cmd->GetId()));
        // The last user left: the link closes, and with it the server's endless answer.
        SLinkStatus status;
        EXPECT_TRUE(RunLoopUntil(
            [&] { return network_->GetMarketDownStatus(&status)->State == LINKSTATE_CLOSED; }));
    }
}

}  // namespace
