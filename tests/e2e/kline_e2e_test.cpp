// Scripted quotes of the simulated real-time server, from the close of one trading day through a
// night session over midnight into the next morning, travel over the real-time TCP link and the
// quote decoder into the market node; applied as the trading library applies them on the
// quotes-updated message, they become the minute and day bars of the K-line series.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "KLineBarTable.h"
#include "LoopWait.h"
#include "MarketResults.h"
#include "NetTestSupport.h"
#include "ScriptedQuotes.h"
#include "SocksTestSupport.h"
#include "realtime/RealMarketLinks.h"

namespace {

using market::test::ExpectBars;
using market::test::SBarRow;
using qvsim::RunLoopUntil;

// The simulator derives the day's figures from the price: high +10, low -10, open -4,
// pre-settlement -5. Trading day 2024-03-06 starts with the night session of 2024-03-05.
constexpr char kKlineScript[] = R"([
  {"code": "rb2405", "price": 3500, "volume": 100, "turnover": 3500000, "time": "14:58:30.000"},
  {"code": "rb2405", "price": 3502, "volume": 110, "turnover": 3535020, "time": "14:58:40.000"},
  {"code": "rb2405", "price": 3499, "volume": 115, "turnover": 3552515, "time": "14:59:10.000"},
  {"code": "rb2405", "price": 3505, "volume": 120, "turnover": 3570040, "time": "15:01:00.000"},
  {"code": "rb2405", "price": 3510, "volume": 4, "turnover": 14040, "trading_day": 20240306,
   "time": "20:59:30.000"},
  {"code": "rb2405", "price": 3512, "volume": 8, "turnover": 28088, "trading_day": 20240306,
   "time": "21:00:05.000"},
  {"code": "rb2405", "price": 3508, "volume": 9, "turnover": 31596, "trading_day": 20240306,
   "time": "23:59:40.000"},
  {"code": "rb2405", "price": 3515, "volume": 12, "turnover": 42141, "trading_day": 20240306,
   "action_day": 20240306, "time": "00:00:20.000"},
  {"code": "rb2405", "price": 3520, "volume": 20, "turnover": 70301, "trading_day": 20240306,
   "action_day": 20240306, "time": "09:00:10.000"},
  {"code": "rb2405", "price": 3600, "volume": 20, "turnover": 70301, "trading_day": 20240306,
   "action_day": 20240306, "time": "09:00:30.000"}
])";

constexpr uint32_t C = market::CBarStore::kCentre;
constexpr uint32_t D1 = 20240305, D2 = 20240306;
constexpr int64_t kMar5 = 1709596800;  // 2024-03-05 00:00, wall-clock seconds
constexpr int64_t kMar6 = kMar5 + 86400;

constexpr int64_t At(int64_t day, int h, int m, int s) {
    return day + h * 3600 + m * 60 + s;
}

class KLineE2E : public ::testing::Test, public ScriptedQuotes {
protected:
    void SetUp() override {
        qvEngine::RefPtr<SInstrument> in = new SInstrument;
        in->id = 42;
        in->code = "rb2405";
        in->product_code = "rb";
        in->ctp_end_deliv_date = "20240515";
        node_.ReplaceInstruments(false, {{"rb2405", in}});
        node_.ReplaceInstruments(true, {{"rb2405", in}});
        // Night 21:00 - 01:00 (from the evening before the trading day), day 09:00 - 15:00.
        market::TradingSigParam signals;
        signals.Code = market::CMD_TRADING_SIGNALS;
        signals.Signals["rb"] = {{0, -3 * 3600}, {1, 3600}, {0, 9 * 3600}, {3, 15 * 3600}};
        node_.Update(&signals);
        node_.CreateKLineDatas();
        StartQuotes(kKlineScript, "kline-script");
    }
    void TearDown() override { StopQuotes(); }
};

TEST_F(KLineE2E, LiveQuotesBecomeMinuteAndDayBarsAcrossADayChangeAndANightSession) {
    auto server =
        StartSim("realtime_server.py", {"--instrument", "rb2405=42", "--script", script_});
    ASSERT_TRUE(server);
    nettest::LinkMessages messages;
    CRealMarketTCP link(network_, nullptr, qvNet::SRealMarketTiming{60000, 500});
    ASSERT_EQ(link.Connect("127.0.0.1", server->Port(0)), 1);
    ASSERT_TRUE(messages.WaitFor({MSG_LINK_MARKET, LINK_CONNECTED, 0})) << server->Stderr();
    SRealMarketCmd sub;
    sub.Code = RM_SUB;
    sub.Items = {"rb2405"};
    link.DoCommand(&sub);
    ASSERT_TRUE(RunLoopUntil([&] {
        const SInstrument* in = node_.GetInstrument("rb2405");
        return in && in->LastTick && in->LastTick->LastPrice == 3600;
    })) << server->Stderr();

    // Minute bars: the first quote of the link has no delta and makes none; the quote three
    // minutes after the close counts in the session's last minute, the one just before the night
    // session in its first; the untraded last quote makes none. Day bars: the day's figures of its
    // last traded quote, and the settlement of 03-05 is the pre-settlement of 03-06.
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
        {C - 1, At(kMar6, 9, 0, 10),  D2, 3516, 3530, 3510, 3520, 20,  70301,   0},
        {C,     At(kMar5, 15, 1, 0),  D1, 3501, 3515, 3495, 3505, 120, 3570040, 3505},
    };
    // clang-format on
    for (int kind : {0, 1}) {  // the contract's own series and its variety's front month
        SCOPED_TRACE(kind);
        IKLineData* s = node_.GetKLineData({kind, "rb2405"});
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->GetMinFirst(), C - 5);
        ASSERT_EQ(s->GetMinLast(), C);
        ASSERT_EQ(s->GetDayFirst(), C - 1);
        ASSERT_EQ(s->GetDayLast(), C);
        ExpectBars(*s, minutes, days);
        EXPECT_EQ(s->GetMinFirstOfDay(D1), C - 1);
        EXPECT_EQ(s->GetMinLastOfDay(D2), C - 2);
        EXPECT_EQ(s->GetLastPrice(), 3600);
        EXPECT_EQ(s->GetPreSettlementPrice(D2), 3595);
    }
}

// Quotes that arrive before the trading signals (7032) have no sessions to be placed by; once the
// signals arrive, the code's sessions are read again and a trade just after the close counts in
// the session's last minute. The later quote comes under the number of rb2405 after another
// code's subscription, on the same link.
TEST_F(KLineE2E, QuotesBeforeTheTradingSignalsGetTheirMinutesOnceTheyArrive) {
    market::TradingSigParam none;
    none.Code = market::CMD_TRADING_SIGNALS;
    node_.Update(&none);
    const std::string script = script_ + ".late";
    std::ofstream(script) << R"([
      {"code": "rb2405", "price": 3500, "volume": 100, "turnover": 3500000, "time": "14:58:30.000"},
      {"code": "rb2405", "price": 3502, "volume": 110, "turnover": 3535020, "time": "15:02:00.000"},
      {"code": "ag2406", "number": 42, "price": 3505, "volume": 120, "turnover": 3570070,
       "time": "15:02:30.000"}
    ])";
    auto server = StartSim("realtime_server.py", {"--instrument", "rb2405=42", "--script", script});
    ASSERT_TRUE(server);
    nettest::LinkMessages messages;
    CRealMarketTCP link(network_, nullptr, qvNet::SRealMarketTiming{60000, 500});
    ASSERT_EQ(link.Connect("127.0.0.1", server->Port(0)), 1);
    ASSERT_TRUE(messages.WaitFor({MSG_LINK_MARKET, LINK_CONNECTED, 0})) << server->Stderr();
    auto lastPrice = [&] {
        const SInstrument* in = node_.GetInstrument("rb2405");
        return in && in->LastTick ? in->LastTick->LastPrice : 0;
    };
    SRealMarketCmd sub;
    sub.Code = RM_SUB;
    sub.Items = {"rb2405"};
    link.DoCommand(&sub);
    ASSERT_TRUE(RunLoopUntil([&] { return lastPrice() == 3502; })) << server->Stderr();
    EXPECT_EQ(node_.GetInstrument("rb2405")->LastTick->BarTime, 0);  // no sessions yet

    market::TradingSigParam signals;
    signals.Code = market::CMD_TRADING_SIGNALS;
    signals.Signals["rb"] = {{0, -3 * 3600}, {1, 3600}, {0, 9 * 3600}, {3, 15 * 3600}};
    node_.Update(&signals);
    sub.Items = {"ag2406"};
    link.DoCommand(&sub);
    ASSERT_TRUE(RunLoopUntil([&] { return lastPrice() == 3505; })) << server->Stderr();
    std::filesystem::remove(script);

    EXPECT_EQ(node_.GetInstrument("rb2405")->LastTick->BarTime, At(kMar5, 14, 59, 0));
    // clang-format off
    const SBarRow minutes[] = {
        {C,     At(kMar5, 15, 2, 0),  D1, 3502, 3502, 3502, 3502, 10, 35020, 0},
        {C + 1, At(kMar5, 14, 59, 0), D1, 3505, 3505, 3505, 3505, 10, 35050, 0},
    };
    // clang-format on
    IKLineData* s = node_.GetKLineData({0, "rb2405"});
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->GetMinFirst(), C);
    ASSERT_EQ(s->GetMinLast(), C + 1);
    ExpectBars(*s, minutes, {});
}

}  // namespace
