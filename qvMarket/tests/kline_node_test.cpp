// The node's K-line series: which series CreateKLineDatas makes, live ticks applied through the
// pending list (ApplyMarketInfos) becoming minute and day bars across a day change and a night
// session, and finished history results reaching the series of their key.
#include <gtest/gtest.h>

#include "KLineBarTable.h"
#include "MarketFixture.h"

namespace market::test {
namespace {

constexpr uint32_t C = CBarStore::kCentre;
constexpr int64_t kMar5 = 1709596800;  // 2024-03-05 00:00, wall-clock seconds
constexpr int64_t kMar6 = kMar5 + 86400;

int64_t At(int64_t day, int h, int m, int s) {
    return day + h * 3600 + m * 60 + s;
}

class KLineNodeTest : public MarketFixture {
protected:
    void SetUp() override {
        MarketFixture::SetUp();
        InstrumentMap all;
        InstrumentMap subscribed;
        struct Row {
            const char* code;
            const char* last_delivery;
            bool subscribed;
        };
        const Row rows[] = {
            {"rb2401", "20240115", true},  // expired
            {"rb2405", "20240515", true},  // front month
            {"rb2410", "20241015", true},
            {"ag2406", "20240615", false},  // front month, not subscribed
            {"ag2412", "20241215", true},
        };
        for (const Row& r : rows) {
            qvEngine::RefPtr<SInstrument> in = new SInstrument;
            in->code = r.code;
            in->product_code = std::string(r.code).substr(0, 2);
            in->ctp_end_deliv_date = r.last_delivery;
            in->Multiple = 10;
            in->dec_in_price = 0;
            all[r.code] = in;
            if (r.subscribed) {
                subscribed[r.code] = in;
            }
        }
        node_->ReplaceInstruments(false, std::move(all));
        node_->ReplaceInstruments(true, std::move(subscribed));
        clock_->SetServerTime(static_cast<unsigned>(At(kMar5, 1, 0, 0)));  // 09:00 at UTC+8
    }

    void Apply(const std::vector<qvEngine::RefPtr<SMarketInfo>>& ticks) {
        node_->Lock(-1);
        node_->AddMarketInfos(ticks);
        node_->ApplyMarketInfos();
        node_->NotifyRealTimeMarkets();
        node_->Unlock();
    }
};

TEST_F(KLineNodeTest, SeriesForSubscribedCodesAndFrontMonths) {
    EXPECT_EQ(node_->GetKLineData({0, "rb2405"}), nullptr);
    node_->CreateKLineDatas();
    for (const char* code : {"rb2401", "rb2405", "rb2410", "ag2412"}) {
        EXPECT_NE(node_->GetKLineData({0, code}), nullptr) << code;
    }
    EXPECT_EQ(node_->GetKLineData({0, "ag2406"}), nullptr);
    IKLineData* front = node_->GetKLineData({1, "rb2405"});
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->GetKey().Kind, 1);
    // ag's front month is not subscribed: no continuous series for ag at all.
    for (const char* code : {"rb2401", "rb2410", "ag2406", "ag2412"}) {
        EXPECT_EQ(node_->GetKLineData({1, code}), nullptr) << code;
    }
    node_->CreateKLineDatas();  // a second call keeps the series it has
    EXPECT_EQ(node_->GetKLineData({1, "rb2405"}), front);
}

// Live quotes of rb2405 from the close of 2024-03-05 through the night session into the morning
// of the trading day 2024-03-06; BarTime is what the quote decoder assigns to a trade just
// outside a session.
TEST_F(KLineNodeTest, LiveTicksBecomeMinuteAndDayBars) {
    node_->CreateKLineDatas();
    struct Row {
        int64_t time, bar_time;
        uint32_t day;
        int64_t price;
        uint32_t volume, delta;
        int64_t turnover, turnover_delta;
        int64_t open, high, low, pre_settlement;
    };
    const uint32_t D1 = 20240305, D2 = 20240306;
    const Row rows[] = {
        // first tick on the link: no delta, no bar
        {At(kMar5, 14, 58, 30), 0, D1, 3500, 100, 0, 3500000, 0, 3480, 3520, 3470, 3490},
        {At(kMar5, 14, 58, 40), 0, D1, 3502, 110, 10, 3535020, 35020, 3480, 3520, 3470, 3490},
        {At(kMar5, 14, 59, 10), 0, D1, 3499, 115, 5, 3552515, 17495, 3480, 3520, 3470, 3490},
        // three minutes after the close: counted in the last minute of the session
        {At(kMar5, 15, 1, 0), At(kMar5, 14, 59, 0), D1, 3505, 120, 5, 3570040, 17525, 3480, 3525,
         3470, 3490},
        // night session of the next trading day; a trade just before it opens
        {At(kMar5, 20, 59, 30), At(kMar5, 21, 0, 0), D2, 3510, 4, 4, 14040, 14040, 3510, 3510, 3510,
         3498},
        {At(kMar5, 21, 0, 5), 0, D2, 3512, 8, 4, 28088, 14048, 3510, 3512, 3510, 3498},
        {At(kMar5, 23, 59, 40), 0, D2, 3508, 9, 1, 31596, 3508, 3510, 3512, 3508, 3498},
        // past midnight, same trading day
        {At(kMar6, 0, 0, 20), 0, D2, 3515, 12, 3, 42141, 10545, 3510, 3515, 3508, 3498},
        {At(kMar6, 9, 0, 10), 0, D2, 3520, 20, 8, 70301, 28160, 3510, 3520, 3508, 3498},
        // an untraded quote moves the snapshot only
        {At(kMar6, 9, 0, 30), 0, D2, 3600, 20, 0, 70301, 0, 3510, 3520, 3508, 3498},
    };
    std::vector<qvEngine::RefPtr<SMarketInfo>> ticks;
    for (const Row& r : rows) {
        qvEngine::RefPtr<SMarketInfo> t = new SMarketInfo;
        t->Code = "rb2405";
        t->Type = MARKET_INFO_REALTIME;
        t->Time = r.time;
        t->BarTime = r.bar_time;
        t->TradingDay = r.day;
        t->LastPrice = r.price;
        t->Volume = r.volume;
        t->VolumeDelta = r.delta;
        t->Turnover = r.turnover;
        t->TurnoverDelta = r.turnover_delta;
        t->OpenPrice = r.open;
        t->HighPrice = r.high;
        t->LowPrice = r.low;
        t->PreSettlementPrice = r.pre_settlement;
        ticks.push_back(t);
    }
    // Two batches, as two quotes-updated messages would bring them.
    Apply({ticks.begin(), ticks.begin() + 4});
    Apply({ticks.begin() + 4, ticks.end()});

    // clang-format off
    const SBarRow minutes[] = {
        {C - 5, At(kMar6, 9, 0, 0),   D2, 3520, 3520, 3520, 3520, 8,  28160, 0},
        {C - 4, At(kMar6, 0, 0, 0),   D2, 3515, 3515, 3515, 3515, 3,  10545, 0},
        {C - 3, At(kMar5, 23, 59, 0), D2, 3508, 3508, 3508, 3508, 1,  3508,  0},
        {C - 2, At(kMar5, 21, 0, 0),  D2, 3510, 3512, 3510, 3512, 8,  28088, 0},
        {C - 1, At(kMar5, 14, 59, 0), D1, 3499, 3505, 3499, 3505, 10, 35020, 0},
        {C,     At(kMar5, 14, 58, 0), D1, 3502, 3502, 3502, 3502, 10, 35020, 0},
    };
    const SBarRow days[] = {
        {C - 1, At(kMar6, 9, 0, 10),  D2, 3510, 3520, 3508, 3520, 20,  70301,   0},
        {C,     At(kMar5, 15, 1, 0),  D1, 3480, 3525, 3470, 3505, 120, 3570040, 3498},
    };
    // clang-format on
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        IKLineData* s = node_->GetKLineData({kind, "rb2405"});
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->GetMinFirst(), C - 5);
        ASSERT_EQ(s->GetMinLast(), C);
        ASSERT_EQ(s->GetDayFirst(), C - 1);
        ASSERT_EQ(s->GetDayLast(), C);
        ExpectBars(*s, minutes, days);
        EXPECT_EQ(s->GetMinFirstOfDay(D1), C - 1);
        EXPECT_EQ(s->GetMinLastOfDay(D1), C);
        EXPECT_EQ(s->GetMinFirstOfDay(D2), C - 5);
        EXPECT_EQ(s->GetMinLastOfDay(D2), C - 2);
        EXPECT_EQ(s->GetLastPrice(), 3600);
        EXPECT_EQ(s->GetLastVolume(), 8);  // the untraded quote carried none
        EXPECT_EQ(s->GetPreSettlementPrice(D2), 3498);
        EXPECT_EQ(s->GetPreSettlementPrice(D1), 3490);
    }
    // Other series and the instrument itself are fed as before.
    EXPECT_EQ(node_->GetKLineData({0, "rb2410"})->GetMinFirst(), 0u);
    EXPECT_EQ(node_->GetInstrument("rb2405")->LastTick->LastPrice, 3600);
}

TEST_F(KLineNodeTest, FinishedQueriesReachTheSeriesOfTheirKey) {
    node_->CreateKLineDatas();
    qvEngine::RefPtr<SKLineData> bar = new SKLineData;
    bar->Code = "rb2410";
    bar->TradingDay = 20240304;
    bar->Time = 1709510400;
    bar->Open = 3000;
    bar->Close = 3010;
    bar->Low = 2990;
    bar->High = 3020;
    bar->AvgPrice = 3005;
    bar->Volume = 4;
    std::vector<qvEngine::RefPtr<SKLineData>> bars = {bar};
    SKLineResult result;
    result.Key = {0, "rb2410"};
    result.Code = 505;
    node_->DispatchKdata(&bars, result);
    IKLineData* s = node_->GetKLineData({0, "rb2410"});
    ASSERT_EQ(s->GetFirstDay(), 20240304u);
    EXPECT_EQ(s->GetDayBar(s->GetDayFirst())->High, 3020);
    EXPECT_EQ(s->GetDayBar(s->GetDayFirst())->Turnover, 10 * 4 * 3005 * 100);  // 0 decimals
    EXPECT_EQ(node_->GetKLineData({1, "rb2405"})->GetFirstDay(), 0u);          // another key

    result.Key = {0, "nosuch"};
    node_->DispatchKdata(&bars, result);  // no series: nothing happens
    result.Key = {0, "rb2410"};
    result.Code = 504;
    node_->DispatchKdata(nullptr, result);
    EXPECT_EQ(s->GetMinFirst(), 0u);
}

}  // namespace
}  // namespace market::test
