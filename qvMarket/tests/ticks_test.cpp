// Pending ticks and their observers, the K-data observers, the bracket splitter and the
// deal-history books.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "MarketNode.h"
#include "hostLib/LocalDB.h"

namespace market {
namespace {

qvEngine::RefPtr<SMarketInfo> Tick(const std::string& code, int type, int64_t time, int64_t price) {
    qvEngine::RefPtr<SMarketInfo> tick = new SMarketInfo;
    tick->Code = code;
    tick->Type = type;
    tick->Time = time;
    tick->LastPrice = price;
    tick->OpenPrice = price - 1;
    tick->PreSettlementPrice = price - 2;
    tick->UpperLimitPrice = price + 100;
    return tick;
}

class TicksTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstrumentMap subscribed;
        qvEngine::RefPtr<SInstrument> in = new SInstrument;
        in->code = "rb2410";
        subscribed["rb2410"] = in;
        node_.ReplaceInstruments(true, std::move(subscribed));
    }
    void Apply(const std::vector<qvEngine::RefPtr<SMarketInfo>>& ticks) {
        node_.Lock(-1);
        node_.AddMarketInfos(ticks);  // reentrant: the caller already holds the lock
        node_.ApplyMarketInfos();
        node_.NotifyRealTimeMarkets();
        node_.Unlock();
    }

    qvMarketImpl node_;
};

TEST_F(TicksTest, WhichTickBecomesTheLastOne) {
    struct Case {
        int type;
        int64_t time;
        int64_t price;
        int64_t last_after;
    };
    // Start: no tick. A recent tick older than a stored real-time tick does not replace it.
    const Case cases[] = {
        {MARKET_INFO_RECENT, 100, 10, 10},
        {MARKET_INFO_REALTIME, 50, 20, 20},
        {MARKET_INFO_RECENT, 40, 30, 20},
        {MARKET_INFO_RECENT, 50, 40, 40},
        {MARKET_INFO_RECENT, 10, 50, 50},
        {MARKET_INFO_REALTIME, 5, 60, 60},
        {0, 500, 70, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        Apply({Tick("rb2410", c.type, c.time, c.price), Tick("other", c.type, c.time, 1)});
        const SInstrument* in = node_.GetInstrument("rb2410");
        ASSERT_TRUE(in->LastTick);
        EXPECT_EQ(in->LastTick->LastPrice, c.last_after);
        EXPECT_EQ(in->OpenPrice, c.last_after - 1);
        EXPECT_EQ(in->PreSettlementPrice, c.last_after - 2);
        EXPECT_EQ(in->UpperLimitPrice, c.last_after + 100);
    }
    EXPECT_EQ(node_.PendingTickCount(), 0u);
}

class TickObserver : public qvEngine::IRealTimeMarketsObserver {
public:
    void Update(std::vector<qvEngine::RefPtr<SMarketInfo>>& ticks) override {
        seen += ticks.size();
    }
    size_t seen = 0;
};

TEST_F(TicksTest, RealTimeObserversHearPendingTicksWhileAlive) {
    TickObserver kept;
    auto gone = std::make_unique<TickObserver>();
    node_.AddRealTimeMarketsObserver(&kept);
    node_.AddRealTimeMarketsObserver(gone.get());
    Apply({Tick("rb2410", MARKET_INFO_REALTIME, 1, 1), Tick("rb2410", MARKET_INFO_REALTIME, 2, 2)});
    EXPECT_EQ(kept.seen, 2u);
    EXPECT_EQ(gone->seen, 2u);
    gone.reset();
    Apply({Tick("rb2410", MARKET_INFO_REALTIME, 3, 3)});
    EXPECT_EQ(kept.seen, 3u);
    node_.RemoveRealTimeMarketsObserver(&kept);
    Apply({Tick("rb2410", MARKET_INFO_REALTIME, 4, 4)});
    EXPECT_EQ(kept.seen, 3u);
}

class KdataObserver : public qvEngine::IKdataObserver, public qvEngine::IKdataNotifyObserver {
public:
    KdataObserver(int flags, int kind, const std::string& code) {
        Flags = flags;
        Kind = kind;
        Code = code;
    }
    void Update(std::vector<qvEngine::RefPtr<SKLineData>>& bars, int code) override {
        calls.push_back({bars.size(), code});
    }
    void Update(std::vector<qvEngine::RefPtr<SKLineData>>&, SKLineResult&) override {}
    using qvEngine::IKdataObserver::Update;
    std::vector<std::pair<size_t, int>> calls;
};

TEST_F(TicksTest, KdataResultsReachLiveObserversOfTheirKeyOnly) {
    KdataObserver match(1, 0, "rb2410"), unflagged(0, 0, "rb2410"), otherKind(1, 1, "rb2410");
    auto destroyed = std::make_unique<KdataObserver>(1, 0, "rb2410");
    for (KdataObserver* o : {&match, &unflagged, &otherKind, destroyed.get()}) {
        node_.AddKdataObserver(o);
    }
    node_.AddKdataObserver(nullptr);
    destroyed.reset();  // never removed: must never be called
    EXPECT_EQ(node_.KdataObserverCount(), 3u);

    std::vector<qvEngine::RefPtr<SKLineData>> bars(2, new SKLineData);
    SKLineResult result;
    result.Key = {0, "rb2410"};
    result.Code = 505;
    node_.DispatchKdata(&bars, result);
    node_.DispatchKdata(nullptr, result);  // an empty result is passed on too
    EXPECT_EQ(match.calls, (std::vector<std::pair<size_t, int>>{{2, 505}, {0, 505}}));
    EXPECT_TRUE(unflagged.calls.empty());
    EXPECT_TRUE(otherKind.calls.empty());

    node_.RemoveKdataObserver(&match);
    node_.DispatchKdata(&bars, result);
    EXPECT_EQ(match.calls.size(), 2u);
}

TEST(BracketItems, TopLevelItemsWithinTheLength) {
    struct Case {
        const char* text;
        int length;
        std::vector<int> offsets;
    };
    const Case cases[] = {
        {"[a][b[c]]", 9, {0, 3}}, {"x[a]y[b]", 8, {1, 5}},
        {"[a][b[c]]", 8, {0, 5}},  // the second item ends past the length: its inner one counts
        {"[[a]", 4, {1}},          // an unclosed item: its inner one counts
        {"[a\0][b]", 7, {4}},      // a NUL ends the item it is in
        {"]]][", 4, {}},          {"", 0, {}},
    };
    qvMarketImpl node;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A copy of exactly the length, so that reading past it is caught by the sanitizers.
        std::unique_ptr<char[]> text(new char[static_cast<size_t>(c.length) + 1]);
        std::memcpy(text.get(), c.text, static_cast<size_t>(c.length));
        std::list<const char*> out{text.get()};
        node.SplitBracketItems(c.length > 0 ? text.get() : nullptr, c.length, out);
        std::vector<int> offsets;
        for (const char* p : out) {
            offsets.push_back(static_cast<int>(p - text.get()));
        }
        EXPECT_EQ(offsets, c.offsets);
    }
}

class DownObserver : public qvEngine::IDownMarketObserver {
public:
    void Update(qvEngine::SBasicFeedback& f) override { got.push_back(f.result); }
    std::vector<int> got;
};

TEST_F(TicksTest, DealHistoryOfStoredDaysAsksNothing) {
    const std::string dir = (std::filesystem::temp_directory_path() / "market-deals").string();
    std::filesystem::create_directories(dir);
    hostLib::CLocalDB::SetStorePath(dir + "/local.db");
    qvEngine::RefPtr<SDealInfo> deal = new SDealInfo;
    deal->TradingDay = 20240305;
    deal->Time = 1709600000;
    node_.AddDealMarketData("rb2410", {deal});
    node_.StoreDealMarketData("rb2410");
    node_.AddStoredDealDates("rb2410", {20240304});

    DownObserver observer;
    std::set<std::string> requested{"stale"};
    EXPECT_EQ(node_.QueryDealMarketData("rb2410", {20240304, 20240305}, requested, &observer), 1);
    EXPECT_TRUE(requested.empty());
    EXPECT_EQ(observer.got, std::vector<int>{2});
    EXPECT_TRUE(node_.GetQueryingDealDates()["rb2410"].empty());
    hostLib::CLocalDB::Close();
    hostLib::CLocalDB::SetStorePath("");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace market
