// A series on its own: live ticks into minute and day bars, the tick snapshot, server bars loaded
// from finished history queries, the pre-settlement look-up and the empty-series answers.
#include <gtest/gtest.h>

#include <limits>

#include "BarStoreCentre.h"
#include "MarketNode.h"
#include "MarketResults.h"
#include "kline/BarMath.h"
#include "kline/KLineData.h"
#include "qvEngine/market/MarketInfo.h"

namespace market {
namespace {

constexpr int64_t kMonday = 1709510400;  // 2024-03-04 00:00 as wall-clock seconds

struct TickSpec {
    int64_t time;
    uint32_t day;
    int64_t price;
    uint32_t volume;  // cumulative
    uint32_t delta;
    int64_t turnover_delta;
};

qvEngine::RefPtr<SMarketInfo> MakeTick(const std::string& code, const TickSpec& s) {
    qvEngine::RefPtr<SMarketInfo> t = new SMarketInfo;
    t->Code = code;
    t->Type = MARKET_INFO_REALTIME;
    t->Time = s.time;
    t->TradingDay = s.day;
    t->LastPrice = s.price;
    t->Volume = s.volume;
    t->VolumeDelta = s.delta;
    t->Turnover = s.volume * 1000LL;
    t->TurnoverDelta = s.turnover_delta;
    t->OpenPrice = 3000;
    t->HighPrice = 3100;
    t->LowPrice = 2900;
    t->PreSettlementPrice = 2990;
    return t;
}

// A node that answers the facts a series asks for: rb2410 is an ordinary product (multiplier 10,
// 2 decimals, trading day 2024-03-05), fu2409 one of product class 2.
class SeriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstrumentMap subscribed;
        for (const char* code : {"rb2410", "fu2409"}) {
            qvEngine::RefPtr<SInstrument> in = new SInstrument;
            in->code = code;
            in->product_code = std::string(code).substr(0, 2);
            in->Multiple = 10;
            in->dec_in_price = 2;
            subscribed[code] = in;
        }
        node_.ReplaceInstruments(true, std::move(subscribed));
        qvEngine::RefPtr<SVariety> fu = new SVariety;
        fu->code = "fu";
        fu->product_class = 2;
        node_.GetVarieties()["fu"] = fu;
        market::TradingdayParam days;
        days.Code = market::CMD_TRADING_DAYS;
        days.Days["rb2410"] = 1709596800;  // 2024-03-05
        node_.Update(&days);
    }

    qvMarketImpl node_;
};

TEST_F(SeriesTest, TicksOfOneMinuteMergeIntoOneBar) {
    CKLineData s(&node_, {0, "rb2410"});
    ASSERT_FALSE(s.ProductClass2());
    s.OnTick(MakeTick("rb2410", {kMonday + 9 * 3600 + 5, 20240304, 3010, 100, 4, 400}).get());
    s.OnTick(MakeTick("rb2410", {kMonday + 9 * 3600 + 50, 20240304, 3020, 106, 6, 600}).get());
    s.OnTick(MakeTick("rb2410", {kMonday + 9 * 3600 + 59, 20240304, 3005, 107, 1, 100}).get());
    ASSERT_EQ(s.GetMinFirst(), C);
    ASSERT_EQ(s.GetMinLast(), C);
    const SKLineBar& m = *s.GetMinBar(C);
    EXPECT_EQ(m.Time, kMonday + 9 * 3600);
    EXPECT_EQ(m.TradingDay, 20240304u);
    EXPECT_EQ(m.Open, 3010);
    EXPECT_EQ(m.Close, 3005);
    EXPECT_EQ(m.High, 3020);
    EXPECT_EQ(m.Low, 3005);
    EXPECT_EQ(m.Volume, 11);
    EXPECT_EQ(m.Turnover, 1100);
    EXPECT_EQ(m.AvgPrice, 0);
    // The day bar is the last tick's view of the whole day.
    ASSERT_EQ(s.GetDayFirst(), C);
    const SKLineBar& d = *s.GetDayBar(C);
    EXPECT_EQ(d.Time, kMonday + 9 * 3600 + 59);
    EXPECT_EQ(d.Open, 3000);
    EXPECT_EQ(d.High, 3100);
    EXPECT_EQ(d.Low, 2900);
    EXPECT_EQ(d.Close, 3005);
    EXPECT_EQ(d.Volume, 107);
    EXPECT_EQ(d.Turnover, 107000);
    EXPECT_EQ(s.GetLastPrice(), 3005);
    EXPECT_EQ(s.GetLastVolume(), 1);
}

TEST_F(SeriesTest, WhichTicksMakeBars) {
    struct Case {
        const char* what;
        const char* code;
        int type;
        uint32_t volume;
        uint32_t delta;
        int64_t price;
        int64_t time;  // 0: the decoder found no real time
        bool bar;
    };
    const Case cases[] = {
        {"traded real-time tick", "rb2410", MARKET_INFO_REALTIME, 10, 2, 3010, kMonday, true},
        {"no new volume", "rb2410", MARKET_INFO_REALTIME, 10, 0, 3010, kMonday, false},
        {"no volume at all", "rb2410", MARKET_INFO_REALTIME, 0, 0, 3010, kMonday, false},
        {"recent-history tick", "rb2410", MARKET_INFO_RECENT, 10, 2, 3010, kMonday, false},
        {"product class 2 without volume", "fu2409", MARKET_INFO_REALTIME, 0, 0, 3010, kMonday,
         true},
        {"product class 2 without a price", "fu2409", MARKET_INFO_REALTIME, 0, 0, 0, kMonday,
         false},
        {"traded tick without a price", "rb2410", MARKET_INFO_REALTIME, 10, 2, 0, kMonday, false},
        {"traded tick without a time", "rb2410", MARKET_INFO_REALTIME, 10, 2, 3010, 0, false},
        {"other type", "rb2410", 0, 10, 2, 3010, kMonday, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKLineData s(&node_, {0, c.code});
        qvEngine::RefPtr<SMarketInfo> t =
            MakeTick(c.code, {c.time, 20240304, c.price, c.volume, c.delta, 0});
        t->Type = c.type;
        t->PreSettlementPrice = 2995;
        s.OnTick(t.get());
        EXPECT_EQ(s.GetMinFirst() != 0, c.bar);
        EXPECT_EQ(s.GetDayFirst() != 0, c.bar);
        const bool snapshot = c.type == MARKET_INFO_REALTIME || c.type == MARKET_INFO_RECENT;
        EXPECT_EQ(s.GetLastPrice(), snapshot ? c.price : 0);
        EXPECT_EQ(s.GetPreSettlementPrice(20240304), snapshot ? 2995 : 0);
    }
    // A tick of another code is not the series' business.
    CKLineData s(&node_, {0, "rb2410"});
    s.OnTick(MakeTick("rb2411", {kMonday, 20240304, 3010, 10, 2, 0}).get());
    EXPECT_EQ(s.GetLastPrice(), 0);
}

TEST_F(SeriesTest, AClass2TickWithoutAPriceLeavesTheMinuteAndLastPrice) {
    CKLineData s(&node_, {0, "fu2409"});
    ASSERT_TRUE(s.ProductClass2());
    s.OnTick(MakeTick("fu2409", {kMonday + 60, 20240304, 3010, 0, 0, 0}).get());
    s.OnTick(MakeTick("fu2409", {kMonday + 70, 20240304, 0, 0, 0, 0}).get());
    ASSERT_EQ(s.GetMinFirst(), C);
    const SKLineBar& m = *s.GetMinBar(C);
    EXPECT_EQ((std::pair{m.Low, m.Close}), (std::pair<int64_t, int64_t>{3010, 3010}));
    EXPECT_EQ(s.GetDayBar(C)->Close, 3010);
    EXPECT_EQ(s.GetLastPrice(), 3010);
}

// A traded tick without a price counts its volume into the bar of its minute, whose prices stay; a
// minute without a bar opens at the last price known (none known: no bar). The day bar takes the
// day's volume. Ticks arrive in the orders of the table; the bars are read newest first.
TEST_F(SeriesTest, TradedVolumeWithoutAPriceJoinsTheBars) {
    struct Tick {
        int64_t second;  // after 09:00
        int64_t price;   // 0: none
        uint32_t volume;
        uint32_t delta;
        int64_t barTime;  // 0: the tick's own minute
    };
    struct Bar {
        int64_t minute;  // after 09:00
        int64_t open, high, low, close, volume;
    };
    struct Case {
        const char* what;
        std::vector<Tick> ticks;
        std::vector<Bar> bars;
        int64_t dayVolume;
        int64_t dayClose;
    };
    const int64_t nine = kMonday + 9 * 3600;
    const Case cases[] = {
        {"two priced ticks of one minute",
         {{5, 3010, 100, 4, 0}, {50, 3020, 106, 6, 0}},
         {{0, 3010, 3020, 3010, 3020, 10}},
         106,
         3020},
        {"a trade without a price between two priced ones",
         {{5, 3010, 100, 4, 0}, {30, 0, 106, 6, 0}, {59, 3005, 107, 1, 0}},
         {{0, 3010, 3010, 3005, 3005, 11}},
         107,
         3005},
        {"the minute's last trade has no price",
         {{5, 3010, 100, 4, 0}, {50, 3020, 106, 6, 0}, {55, 0, 110, 4, 0}},
         {{0, 3010, 3020, 3010, 3020, 14}},
         110,
         3020},
        {"a trade without a price opens the next minute at the last price",
         {{5, 3010, 100, 4, 0}, {65, 0, 106, 6, 0}, {70, 3030, 107, 1, 0}},
         {{60, 3010, 3030, 3010, 3030, 7}, {0, 3010, 3010, 3010, 3010, 4}},
         107,
         3030},
        {"a trade without a price placed in an earlier minute",
         {{5, 3010, 100, 4, 0}, {65, 3030, 101, 1, 0}, {70, 0, 105, 4, nine}},
         {{60, 3030, 3030, 3030, 3030, 1}, {0, 3010, 3010, 3010, 3010, 8}},
         105,
         3030},
        {"no price known yet: no bar for that trade",
         {{5, 0, 100, 4, 0}, {10, 3010, 106, 6, 0}},
         {{0, 3010, 3010, 3010, 3010, 6}},
         106,
         3010},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKLineData s(&node_, {0, "rb2410"});
        for (const Tick& k : c.ticks) {
            qvEngine::RefPtr<SMarketInfo> t =
                MakeTick("rb2410", {nine + k.second, 20240304, k.price, k.volume, k.delta, 10});
            t->BarTime = k.barTime;
            s.OnTick(t.get());
        }
        ASSERT_EQ(s.GetMinLast() - s.GetMinFirst() + 1, c.bars.size());
        for (size_t i = 0; i < c.bars.size(); ++i) {
            const Bar& want = c.bars[i];
            const SKLineBar& got = *s.GetMinBar(s.GetMinFirst() + static_cast<uint32_t>(i));
            EXPECT_EQ(got.Time, nine + want.minute) << i;
            EXPECT_EQ(
                (std::vector<int64_t>{got.Open, got.High, got.Low, got.Close, got.Volume}),
                (std::vector<int64_t>{want.open, want.high, want.low, want.close, want.volume}))
                << i;
        }
        const SKLineBar& day = *s.GetDayBar(s.GetDayFirst());
        EXPECT_EQ(day.Volume, c.dayVolume);
        EXPECT_EQ(day.Close, c.dayClose);
    }
}

TEST_F(SeriesTest, DepthLevelsFollowTheLatestTick) {
    CKLineData s(&node_, {0, "rb2410"});
    qvEngine::RefPtr<SMarketInfo> deep = MakeTick("rb2410", {kMonday, 20240304, 3010, 0, 0, 0});
    deep->LevelCount = 7;  // more than five announced: five kept
    for (int i = 0; i < 5; ++i) {
        deep->BidPrice[i] = 3000 - i;
        deep->AskPrice[i] = 3011 + i;
    }
    deep->UpperLimitPrice = 3300;
    deep->LowerLimitPrice = 2700;
    s.OnTick(deep.get());
    EXPECT_EQ(s.GetBidPrice(4), 2996);
    EXPECT_EQ(s.GetAskPrice(4), 3015);
    EXPECT_EQ(s.GetUpLimitPrice(), 3300);
    EXPECT_EQ(s.GetDownLimitPrice(), 2700);

    qvEngine::RefPtr<SMarketInfo> shallow = MakeTick("rb2410", {kMonday, 20240304, 3010, 0, 0, 0});
    shallow->LevelCount = 2;
    shallow->BidPrice[0] = 3007;
    shallow->BidPrice[1] = 3006;
    shallow->AskPrice[0] = 3008;
    shallow->AskPrice[1] = 3009;
    s.OnTick(shallow.get());
    const int64_t bids[] = {3007, 3006, 0, 0, 0};
    const int64_t asks[] = {3008, 3009, 0, 0, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(s.GetBidPrice(i), bids[i]) << i;
        EXPECT_EQ(s.GetAskPrice(i), asks[i]) << i;
    }
    EXPECT_EQ(s.GetBidPrice(5), 0);
    EXPECT_EQ(s.GetAskPrice(-1), 0);
}

TEST_F(SeriesTest, ANewTradingDaySettlesThePreviousDayBar) {
    CKLineData s(&node_, {0, "rb2410"});
    s.OnTick(MakeTick("rb2410", {kMonday + 14 * 3600, 20240304, 3010, 100, 5, 0}).get());
    qvEngine::RefPtr<SMarketInfo> next =
        MakeTick("rb2410", {kMonday + 21 * 3600, 20240305, 3020, 8, 8, 0});
    next->PreSettlementPrice = 3012;
    s.OnTick(next.get());
    ASSERT_EQ(s.GetFirstDay(), 20240305u);
    ASSERT_EQ(s.GetLastDay(), 20240304u);
    EXPECT_EQ(s.GetDayBar(C)->AvgPrice, 3012);  // yesterday's settlement
    EXPECT_EQ(s.GetDayBar(C - 1)->AvgPrice, 0);
    next->PreSettlementPrice = 3999;  // a settlement once set stays
    s.OnTick(next.get());
    EXPECT_EQ(s.GetDayBar(C)->AvgPrice, 3012);
    EXPECT_EQ(s.FindDayBelow(20240305), 20240304u);
    EXPECT_EQ(s.FindDayAbove(20240304), 20240305u);
    EXPECT_EQ(s.FindDayBelow(20240304), 0u);
    EXPECT_EQ(s.FindDayAbove(20240305), 0u);
}

qvEngine::RefPtr<SKLineData> ServerBar(int64_t time,
                                       uint32_t day,
                                       int64_t open,
                                       int64_t close,
                                       int64_t low,
                                       int64_t high,
                                       int64_t avg,
                                       int32_t volume) {
    qvEngine::RefPtr<SKLineData> b = new SKLineData;
    b->Code = "rb2410";
    b->Time = time;
    b->TradingDay = day;
    b->Open = open;
    b->Close = close;
    b->Low = low;
    b->High = high;
    b->AvgPrice = avg;
    b->Volume = volume;
    return b;
}

TEST_F(SeriesTest, DayBarsLoadByFieldNameAndDropInvalidOnes) {
    CKLineData s(&node_, {0, "rb2410"});
    std::vector<qvEngine::RefPtr<SKLineData>> bars = {
        ServerBar(1, 20240301, 3000, 3010, 2990, 3020, 3005, 7),
        ServerBar(2, 20240304, 3010, 3030, 3001, 3040, 3025, 9),
        ServerBar(3, 20240302, 0, 3030, 3001, 3040, 3025, 9),  // no open: dropped
    };
    SKLineResult result;
    result.Code = 505;
    s.Update(bars, result);
    ASSERT_EQ(s.GetFirstDay(), 20240304u);
    ASSERT_EQ(s.GetLastDay(), 20240301u);
    ASSERT_EQ(s.GetDayFirst(), C);  // loaded from the end of the list: the newest first
    const SKLineBar& d = *s.GetDayBar(C + 1);
    EXPECT_EQ(d.Open, 3000);
    EXPECT_EQ(d.Close, 3010);
    EXPECT_EQ(d.Low, 2990);
    EXPECT_EQ(d.High, 3020);
    EXPECT_EQ(d.AvgPrice, 3005);
    EXPECT_EQ(d.Volume, 7);
    EXPECT_EQ(d.Turnover, 10 * 7 * 3005);  // multiplier x volume x price, already in cents
    // Pre-settlement without a tick: the older day's settlement, the oldest day's own open.
    EXPECT_EQ(s.GetPreSettlementPrice(20240304), 3005);
    EXPECT_EQ(s.GetPreSettlementPrice(20240301), 3000);
    EXPECT_EQ(s.GetPreSettlementPrice(20240305), 0);

    result.Code = 999;  // not a bar result: ignored
    s.Update(bars, result);
    s.Clear();
    result.Code = 505;
    std::vector<qvEngine::RefPtr<SKLineData>> none;
    s.Update(none, result);
    EXPECT_EQ(s.GetDayFirst(), 0u);
}

TEST(TurnoverCents, ProductsBeyondSixtyFourBitsStayExact) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    struct Case {
        int64_t multiplier, volume, price;
        int decimals;
        int64_t cents;
    };
    const Case cases[] = {
        {10, 7, 3005, 2, 210350},
        {10, 7, 3005, 0, 21035000},
        {10, 7, 30055, 3, 210385},  // 2103.85 rounded half away from zero
        {10, -7, 30055, 3, -210385},
        {5, 3, 1234567, 6, 1852},  // 18.518505
        // 300 x 2e9 x 3e10 = 1.8e22 overflows 64 bits; in cents (6 decimals) it is 1.8e18.
        {300, 2'000'000'000, 30'000'000'000, 6, 1'800'000'000'000'000'000},
        {300, 2'000'000'000, 30'000'000'000, 2, kMax},
        {300, -2'000'000'000, 30'000'000'000, 2, kMin},
        {kMax, kMax, kMax, 18, kMax},
        {kMax, kMax, kMin, 18, kMin},
        {10, 7, 3005, -1, 0},
        {10, 7, 3005, 19, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TurnoverCents(c.multiplier, c.volume, c.price, c.decimals), c.cents)
            << c.multiplier << " " << c.volume << " " << c.price << " " << c.decimals;
    }
}

TEST_F(SeriesTest, MinutePagesLoadWithTodaysDayBar) {
    // 2024-03-05 is the trading day: its page also yields a day bar, open from its oldest
    // minute and close and time from its newest, in whichever order the page lists them.
    const int64_t t0 = kMonday + 86400 + 9 * 3600;
    for (bool newest_first : {false, true}) {
        SCOPED_TRACE(newest_first);
        CKLineData s(&node_, {0, "rb2410"});
        std::vector<qvEngine::RefPtr<SKLineData>> bars = {
            ServerBar(kMonday + 14 * 3600, 20240304, 2990, 2995, 2985, 2999, 2992, 3),
            ServerBar(t0, 20240305, 3000, 3010, 2990, 3020, 3005, 7),
            ServerBar(t0 + 60, 20240305, 3010, 3030, 3001, 3040, 3025, 9),
            ServerBar(t0 + 120, 20240305, 3030, 3020, 3015, 3035, 3022, 2),
        };
        if (newest_first) {
            std::swap(bars[1], bars[3]);
        }
        SKLineResult result;
        result.Code = 504;
        s.Update(bars, result);
        ASSERT_EQ(s.GetMinLast(), C + 1);  // the first page starts just above the centre
        ASSERT_EQ(s.GetMinFirst(), C - 2);
        EXPECT_EQ(s.GetMinFirstOfDay(20240305), C - 2);
        EXPECT_EQ(s.GetMinLastOfDay(20240305), C);
        EXPECT_EQ(s.GetMinLastOfDay(20240304), C + 1);
        EXPECT_EQ(s.GetMinBar(C - 1)->High, 3040);
        EXPECT_EQ(s.GetMinBar(C - 1)->Low, 3001);
        EXPECT_EQ(s.GetMinBar(C - 1)->Turnover, 10 * 9 * 3025);

        ASSERT_EQ(s.GetFirstDay(), 20240305u);
        ASSERT_EQ(s.GetLastDay(), 20240305u);  // only the trading day gets a day bar
        const SKLineBar& d = *s.GetDayBar(s.GetDayFirst());
        EXPECT_EQ(d.Open, 3000);
        EXPECT_EQ(d.Close, 3020);
        EXPECT_EQ(d.Time, t0 + 120);
        EXPECT_EQ(d.High, 3040);
        EXPECT_EQ(d.Low, 2990);
        EXPECT_EQ(d.Volume, 18);
        EXPECT_EQ(d.Turnover, 10 * (7 * 3005 + 9 * 3025 + 2 * 3022));
        EXPECT_EQ(d.AvgPrice, 0);

        // A page for a minute already held replaces it; a day store that holds today keeps it.
        std::vector<qvEngine::RefPtr<SKLineData>> again = {
            ServerBar(t0 + 60, 20240305, 1, 2, 1, 2, 1, 1)};
        s.Update(again, result);
        EXPECT_EQ(s.GetMinBar(C - 1)->Open, 1);
        EXPECT_EQ(s.GetMinBar(C - 1)->Volume, 1);
        EXPECT_EQ(s.GetDayBar(s.GetDayFirst())->Open, 3000);
        EXPECT_EQ(s.GetDayBar(s.GetDayFirst())->Volume, 18);
    }
}

TEST(Series, AnEmptySeriesAnswersZeros) {
    CKLineData s(nullptr, {1, "rb2410"});
    EXPECT_EQ(s.GetKey().Kind, 1);
    EXPECT_EQ(s.GetKey().Code, "rb2410");
    EXPECT_EQ(s.Flags, 0);
    for (uint32_t got :
         {s.GetLastDay(), s.GetFirstDay(), s.GetDayLast(), s.GetDayFirst(), s.GetMinLast(),
          s.GetMinFirst(), s.GetMinLastOfDay(20240304), s.GetMinFirstOfDay(20240304),
          s.FindDayBelow(99999999), s.FindDayAbove(0)}) {
        EXPECT_EQ(got, 0u);
    }
    for (uint32_t index : {0u, C, C + 1}) {
        SKLineBar* bar = s.GetMinBar(index);
        EXPECT_EQ(bar->Time, 0);
        bar->Close = 5;  // a careless caller; the next zero bar is zero again
        EXPECT_EQ(s.GetDayBar(index)->Close, 0);
    }
    EXPECT_EQ(s.GetLastPrice(), 0);
    EXPECT_EQ(s.GetLastVolume(), 0);
    EXPECT_EQ(s.AddIndex(C, 3), static_cast<int>(C + 3));
    EXPECT_EQ(s.SubIndex(C, 3), static_cast<int>(C - 3));
}

}  // namespace
}  // namespace market
