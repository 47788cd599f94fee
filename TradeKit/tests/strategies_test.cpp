// Conditional orders, system-strategy texts and the upkeep of trailing peaks, against the trader
// node's code with fake network and market nodes.
#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "TraderWorld.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/market/MarketInfo.h"
#include "qvStrategy/StrategyInfo.h"
#include "qvStrategy/StrategyTexts.h"
#include "strategies/PeakUpkeep.h"
#include "strategies/PrefillOrders.h"
#include "strategies/StrategyBusiness.h"
#include "strategies/SysStrategyTexts.h"

namespace {

using namespace tradeKit;
using qvEngine::RefPtr;
using qvEngine::SPos;

constexpr int kStrategyUser = tradekit_test::kWorldUser;

using tradekit_test::World;

// The world with rb2410 (SHFE, multiple 10, one decimal).
struct StrategyWorld : World {
    StrategyWorld() { market.AddInstrument("rb2410", {"SHFE", "rb", 10, 0, 1, 0}); }
    std::list<PositionLegs>& Entries() { return trader.GetWinlossStrategyMap()[kStrategyUser]; }
};

RefPtr<WinlossStrategy> Trailing(int triggered, int64_t peak, int state = 1) {
    RefPtr<WinlossStrategy> leg = new WinlossStrategy;
    leg->Type = 1;
    leg->Triggered = triggered;
    leg->PeakPrice = peak;
    leg->PeakState = state;
    return leg;
}

TEST(PrefillSubmit, TheOrderAndItsLegsByTrailKind) {
    struct SLegWant {
        bool Made;
        int Type;
        int64_t Mode;
        int64_t Value;
    };
    struct SCase {
        const char* Name;
        int TrailKind;
        bool TakeProfit, StopLoss;
        SLegWant WantTakeProfit, WantStopLoss;
    };
    const SLegWant none{false, 0, 0, 0};
    const SCase cases[] = {
        {"price", 0, true, true, {true, 0, 2, 40}, {true, 0, 2, 30}},
        {"difference", 1, true, false, {true, 0, 1, 40}, none},
        {"rate bits unchanged", 2, false, true, none, {true, 0, 3, RateToBits(0.05)}},
        {"trailing take-profit with a stop-loss",
         3,
         true,
         true,
         {true, 1, 15, 40},
         {true, 0, 1, 30}},
        {"trailing take-profit needs its own leg", 3, false, true, none, none},
        {"trailing stop-loss ignores the take-profit", 4, true, true, none, {true, 1, 0, 30}},
        {"no kind", -1, true, true, none, none},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        qvEngine::Prefill prefill;
        prefill.TrailKind = c.TrailKind;
        prefill.TakeProfitLeg = {15, 40, qvEngine::SExePrice(qvEngine::PK_LIMIT, 1), c.TakeProfit};
        prefill.StopLossLeg = {0, c.TrailKind == 2 ? RateToBits(0.05) : 30, {}, c.StopLoss};
        RefPtr<qvEngine::SSubmitInfo> info = PrefillSubmit(prefill, kStrategyUser, kNewPrefill);
        for (const auto& [leg, want] : {std::pair{info->TakeProfit.get(), c.WantTakeProfit},
                                        std::pair{info->StopLoss.get(), c.WantStopLoss}}) {
            ASSERT_EQ(leg != nullptr, want.Made);
            if (leg != nullptr) {
                EXPECT_EQ(leg->Type, want.Type);
                EXPECT_EQ(leg->Mode, want.Mode);
                EXPECT_EQ(leg->Value, want.Value);
            }
        }
    }
    if (RefPtr<qvEngine::SSubmitInfo> info = PrefillSubmit(
            [] {
                qvEngine::Prefill p;
                p.TrailKind = 0;
                p.TakeProfitLeg = {0, 40, qvEngine::SExePrice(qvEngine::PK_LIMIT, 3600), 1};
                return p;
            }(),
            kStrategyUser, kNewPrefill)) {
        EXPECT_EQ(info->TakeProfit->PriceSource.Kind, qvEngine::PK_LIMIT);
        EXPECT_EQ(info->TakeProfit->PriceSource.Value, 3600);
    }
}

TEST(PrefillSubmit, OperationDirectionPositionAndTrigger) {
    struct SCase {
        int OffsetFlag, IsSell, PosType, HedgeFlag;
        int WantOperation, WantDirection, WantYesterday, WantAim;
    };
    const SCase cases[] = {
        {qvEngine::OP_OPEN, 0, qvEngine::POS_TODAY, qvEngine::AIM_SPECULATION, qvEngine::OP_OPEN,
         qvEngine::TD_BUY, 0, qvEngine::AIM_SPECULATION},
        {qvEngine::OP_OPEN, 1, qvEngine::POS_YESTERDAY, qvEngine::AIM_HEDGE, qvEngine::OP_OPEN,
         qvEngine::TD_SELL, 1, qvEngine::AIM_HEDGE},
        // A sell closes a long position, a buy a short one.
        {qvEngine::OP_CLOSE, 1, qvEngine::POS_TODAY, qvEngine::AIM_SPECULATION, qvEngine::OP_CLOSE,
         qvEngine::TD_BUY, 0, qvEngine::AIM_SPECULATION},
        {qvEngine::OP_CLOSE, 0, qvEngine::POS_YESTERDAY, qvEngine::AIM_SPECULATION,
         qvEngine::OP_CLOSE, qvEngine::TD_SELL, 1, qvEngine::AIM_SPECULATION},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(&c - cases);
        qvEngine::Prefill prefill;
        prefill.RequestId = "5001";
        prefill.Id = "77";
        prefill.CondOrderType = qvEngine::PF_BY_PRICE;
        prefill.StopBelow = 1;
        prefill.CondOrderPrice = 3450;
        prefill.InstrumentId = "rb2410";
        prefill.OffsetFlag = c.OffsetFlag;
        prefill.IsSell = c.IsSell;
        prefill.PosType = c.PosType;
        prefill.HedgeFlag = c.HedgeFlag;
        prefill.Volume = 4;
        prefill.Price = qvEngine::SExePrice(qvEngine::PK_LIMIT, 3500);
        RefPtr<qvEngine::SSubmitInfo> info = PrefillSubmit(prefill, kStrategyUser, kChangePrefill);
        EXPECT_EQ(info->Initiator, kStrategyUser);
        EXPECT_EQ(info->OffsetFlag, c.WantOperation);
        EXPECT_EQ(info->Pos.Direction, c.WantDirection);
        EXPECT_EQ(info->Pos.Yesterday, c.WantYesterday);
        EXPECT_EQ(info->Pos.Aim, c.WantAim);
        EXPECT_EQ(info->Pos.InstrumentId, "rb2410");
        EXPECT_EQ((std::vector<int64_t>{info->IsLimit, info->Price, info->VolTotalOriginal,
                                        info->Kind, info->SubKind}),
                  (std::vector<int64_t>{1, 3500, 4, qvEngine::SK_CONDITION, 1}));
        ASSERT_TRUE(info->Condition);
        EXPECT_EQ(info->Condition->RequestId, "5001");
        EXPECT_EQ(info->Condition->Id, "77");
        EXPECT_EQ(info->Condition->CondOrderType, qvEngine::PF_BY_PRICE);
        EXPECT_EQ(info->Condition->StopBelow, 1);
        EXPECT_EQ(info->Condition->CondOrderPrice, 3450);
    }
    qvEngine::Prefill market;
    EXPECT_EQ(PrefillSubmit(market, kStrategyUser, kNewPrefill)->IsLimit, 0);
    EXPECT_EQ(PrefillSubmit(market, kStrategyUser, kNewPrefill)->SubKind, 0);
}

TEST(SysStrategyTexts, TimeOfDayBeforeAndAfterTheStrategy) {
    struct SCase {
        uint32_t Now, Target;
        int Reached;
        const char* Current;
        const char* Extra;
    };
    const SCase cases[] = {
        {10 * 3600 + 15 * 60 + 20, 14 * 3600 + 30 * 60, 0, "10:15", "4时14分40秒"},
        {14 * 3600 + 31 * 60, 14 * 3600 + 30 * 60, 1, "14:31", "0时:0分:0秒"},
        {14 * 3600 + 30 * 60, 14 * 3600 + 30 * 60, 1, "14:30", "0时:0分:0秒"},
        {9 * 3600 + 5 * 60, 9 * 3600 + 5 * 60 + 1, 0, "09:05", "0时0分1秒"},
        {9 * 3600 + 5 * 60, 9 * 3600, 1, "9:5", "0时:0分:0秒"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Current);
        SysStrategy out;
        TimeStrategyTexts(c.Now, c.Target, out);
        EXPECT_EQ(out.Reached, c.Reached);
        EXPECT_EQ(out.CurrentText, c.Current);
        EXPECT_EQ(out.ExtraText, c.Extra);
    }
}

TEST(SysStrategyTexts, PositionKindsReadThePositionAndThePrice) {
    StrategyWorld world;
    const SPos longPos("rb2410", qvEngine::TD_BUY);
    world.AddPosition(longPos, {"1"}, 2);
    world.market.AddInstrument("rb2410", {"SHFE", "rb", 10, 0, 1, 4990});

    RefPtr<qvEngine::SStrategyInfo> trace = new qvEngine::SStrategyInfo;
    trace->UsrDef = 0;
    trace->Type = qvEngine::ST_TRACE_STOP_WIN;
    RefPtr<qvEngine::TraceParam> param = new qvEngine::TraceParam;
    param->Pos = longPos;
    param->PeakPrice = 5000;
    param->PullbackPoint = -30;  // its size counts
    param->PullbackEnabled = 1;
    trace->Param = param.get();
    SysStrategy out = RenderSysStrategy(12, trace.get());
    EXPECT_EQ(out.StrategyId, 12);
    EXPECT_EQ(out.TypeName, "跟踪止盈");
    EXPECT_EQ(out.ValueClass, 1);
    EXPECT_EQ(out.CurrentText, "499.0");
    EXPECT_EQ(out.ExtraText, "2.0");  // 4990 - (5000 - 30)
    EXPECT_EQ(out.Reached, 0);
    // Without the pullback the take-profit shows no distance; the stop-loss always does.
    param->PullbackEnabled = 0;
    EXPECT_EQ(RenderSysStrategy(12, trace.get()).ExtraText, "");
    trace->Type = qvEngine::ST_TRACE_STOP_LOSS;
    EXPECT_EQ(RenderSysStrategy(12, trace.get()).ExtraText, "2.0");
    // A short position: the trigger lies above the peak.
    param->Pos = SPos("rb2410", qvEngine::TD_SELL);
    world.AddPosition(param->Pos, {"2"}, 1);
    param->PeakPrice = 4900;
    EXPECT_EQ(RenderSysStrategy(12, trace.get()).ExtraText, "-6.0");  // 4900 + 30 - 4990
    // Without the position: the kind's values so far, nothing read.
    param->Pos = SPos("rb2501", qvEngine::TD_BUY);
    out = RenderSysStrategy(12, trace.get());
    EXPECT_EQ(out.CurrentText, "");
    EXPECT_EQ(out.Reached, 1);

    // A stop-loss: a position of no lots leaves the distance empty instead of dividing by 0.
    RefPtr<qvEngine::SStrategyInfo> stop = new qvEngine::SStrategyInfo;
    stop->UsrDef = 0;
    stop->Type = qvEngine::ST_STOP_LOSS;
    stop->Enable = 0;
    RefPtr<qvEngine::WinLoseParam> loss = new qvEngine::WinLoseParam;
    loss->Pos = SPos("rb2410", qvEngine::TD_BUY, 1, qvEngine::AIM_SPECULATION);
    loss->Value = 3400;
    stop->Param = loss.get();
    world.AddPosition(loss->Pos, {}, 0);
    out = RenderSysStrategy(3, stop.get());
    EXPECT_EQ(out.TypeName, "止损");
    EXPECT_EQ(out.CurrentText, "0.00");
    EXPECT_EQ(out.ExtraText, "");
    EXPECT_EQ(out.Reached, 1);
    // With lots: the floating gain per lot and unit added to the price.
    loss->Pos = longPos;
    world.trader.FindPositionInfo(kStrategyUser, longPos)->GrossGainValue = 4000;  // 2 lots x 10
    out = RenderSysStrategy(3, stop.get());
    EXPECT_EQ(out.ExtraText, "360.0");  // 3400 + 4000 / 20

    // A user-defined strategy, or one with the record of another kind, shows the defaults.
    stop->Param = param.get();
    out = RenderSysStrategy(3, stop.get());
    EXPECT_EQ(out.TypeName, "止损");
    EXPECT_EQ(out.ValueClass, 3);
    stop->UsrDef = 1;
    EXPECT_EQ(RenderSysStrategy(3, stop.get()).TypeName, "");
    EXPECT_EQ(RenderSysStrategy(3, nullptr).Reached, 1);
}

TEST(SysStrategyTexts, EquityDistanceToTheLossFloor) {
    StrategyWorld world;
    SCapitalParam& capital = world.Capital(0);
    capital.InitCapital = 1000000;
    capital.Equity = 990000;
    RefPtr<qvEngine::SStrategyInfo> equity = new qvEngine::SStrategyInfo;
    equity->UsrDef = 0;
    equity->Type = qvEngine::ST_EQUITY;
    RefPtr<qvEngine::EquityTotalParam> param = new qvEngine::EquityTotalParam;
    equity->Param = param.get();
    struct SCase {
        double LoseRate;
        const char* Extra;  // null: the money text of Want
        int64_t Want;
    };
    const SCase cases[] = {
        {0.05, nullptr, 40000},  // 990000 - (1000000 - 50000)
        {0.0, nullptr, -10000},
        {1e300, "", 0},  // a server's rate beyond any money: no distance
        {-1e300, "", 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.LoseRate);
        param->LoseRate = c.LoseRate;
        const SysStrategy out = RenderSysStrategy(5, equity.get());
        EXPECT_EQ(out.CurrentText, qvEngine::MoneyText(990000));
        EXPECT_EQ(out.ExtraText,
                  c.Extra != nullptr ? std::string(c.Extra) : qvEngine::MoneyText(c.Want));
    }
}

// The peaks of a batch by arrival order of its ticks: the highest raises a long leg, the lowest
// lowers a short one; other tick types, unknown peaks and untriggered legs stay.
TEST(PeakUpkeep, RaisesTriggeredTrailingLegsFromTheRealTimeTicksOnly) {
    struct STick {
        int Type;
        const char* Code;
        int64_t Price;
    };
    struct SCase {
        const char* Name;
        std::vector<STick> Ticks;
        int64_t WantLong, WantShort, WantUntriggered, WantUnknown;
        int WantMoved;
    };
    constexpr int64_t kHigh = 3000000000;  // above 2^31
    const SCase cases[] = {
        {"rising",
         {{1309, "rb2410", 2999999999}, {1309, "rb2410", 3000000100}},
         3000000100,
         2999999999,
         kHigh,
         0,
         2},
        {"falling",
         {{1309, "rb2410", 3000000100}, {1309, "rb2410", 2999999999}},
         3000000100,
         2999999999,
         kHigh,
         0,
         2},
        {"inside", {{1309, "rb2410", kHigh}}, kHigh, kHigh, kHigh, 0, 0},
        {"recent ticks only",
         {{1313, "rb2410", kHigh + 9}, {1313, "rb2410", 1}},
         kHigh,
         kHigh,
         kHigh,
         0,
         0},
        {"another instrument", {{1309, "m2409", kHigh + 9}}, kHigh, kHigh, kHigh, 0, 0},
        {"mixed",
         {{1313, "rb2410", 1}, {1309, "rb2410", kHigh + 5}, {1313, "rb2410", kHigh + 9}},
         kHigh + 5,
         kHigh,
         kHigh,
         0,
         1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::list<PositionLegs> entries;
        RefPtr<WinlossStrategy> longLeg = Trailing(1, kHigh);
        RefPtr<WinlossStrategy> shortLeg = Trailing(1, kHigh);
        RefPtr<WinlossStrategy> untriggered = Trailing(0, kHigh);
        RefPtr<WinlossStrategy> unknown = Trailing(1, 0);
        entries.push_back({{SPos("rb2410", qvEngine::TD_BUY), ""}, longLeg, untriggered});
        entries.push_back({{SPos("rb2410", qvEngine::TD_SELL), ""}, unknown, shortLeg});
        std::vector<RefPtr<SMarketInfo>> ticks;
        for (const STick& t : c.Ticks) {
            RefPtr<SMarketInfo> tick = new SMarketInfo;
            tick->Type = t.Type;
            tick->Code = t.Code;
            tick->LastPrice = t.Price;
            ticks.push_back(tick);
        }
        EXPECT_EQ(RaisePeaks(BatchRanges(ticks), entries, 1700000000), c.WantMoved);
        EXPECT_EQ(longLeg->PeakPrice, c.WantLong);
        EXPECT_EQ(shortLeg->PeakPrice, c.WantShort);
        EXPECT_EQ(untriggered->PeakPrice, c.WantUntriggered);
        EXPECT_EQ(unknown->PeakPrice, c.WantUnknown);
        EXPECT_EQ(longLeg->PeakTime, c.WantLong != kHigh ? 1700000000u : 0u);
    }
}

// Pruning keeps an entry while its position (and, with an order id, its opening lot) or its
// order is there; the peak request marks the legs it asks for and stops the timer when none.
TEST(StrategyBusiness, PrunesAndAsksThePeaksOfTheLegsThatNeedThem) {
    StrategyWorld world;
    const SPos rb("rb2410", qvEngine::TD_BUY);
    world.AddPosition(rb, {"11"}, 1);
    RefPtr<qvEngine::SSubmitInfo> order = new qvEngine::SSubmitInfo;
    order->RequestId = "r1";
    order->Id = "21";
    world.trader.GetSubmitInfos(kStrategyUser).Append(order.get());
    struct SEntry {
        const char* Name;
        SPos Pos;
        std::string OrderId;
        bool Stays;
    };
    const SEntry entries[] = {
        {"position", rb, "", true},
        {"position with its opening order", rb, "11", true},
        {"position, another order", rb, "12", false},
        {"working order", SPos("m2409", qvEngine::TD_SELL), "21", true},
        {"nothing", SPos("m2409", qvEngine::TD_SELL), "", false},
    };
    for (const SEntry& e : entries) {
        world.Entries().push_back({{e.Pos, e.OrderId}, Trailing(1, 5), Trailing(0, 5)});
    }
    StrategyBusiness business;
    business.PrunePositionStrategies();
    std::vector<std::string> kept;
    for (const PositionLegs& legs : world.Entries()) {
        kept.push_back(legs.Key.OrderId);
    }
    EXPECT_EQ(kept, (std::vector<std::string>{"", "11", "21"}));

    // Legs that need a peak: triggered trailing legs of a held position, created or failed.
    world.Entries().clear();
    struct SLeg {
        const char* Name;
        SPos Pos;
        RefPtr<WinlossStrategy> Leg;
        bool Asked;
    };
    const SLeg legs[] = {
        {"created", rb, Trailing(1, 0, 1), true},
        {"failed", rb, Trailing(1, 0, 3), true},
        {"known", rb, Trailing(1, 0, 2), false},
        {"running", rb, Trailing(1, 0, 4), false},
        {"untriggered", rb, Trailing(0, 0, 1), false},
        {"no position", SPos("m2409", qvEngine::TD_SELL), Trailing(1, 0, 1), false},
    };
    for (const SLeg& l : legs) {
        world.Entries().push_back({{l.Pos, l.Name}, nullptr, l.Leg});  // a key of its own each
    }
    business.OnSyncInfo(kTradeInfoStrategy);
    EXPECT_NE(business.PeakTimer(), 0u);
    business.RequestPeaks();
    for (const SLeg& l : legs) {
        SCOPED_TRACE(l.Name);
        // Without a link the query is not sent: the legs it asked for read as failed again.
        if (l.Asked) {
            EXPECT_EQ(l.Leg->PeakState, 3);
        }
    }
    EXPECT_EQ(legs[2].Leg->PeakState, 2);
    EXPECT_EQ(legs[3].Leg->PeakState, 4);
    EXPECT_EQ(legs[4].Leg->PeakState, 1);
    EXPECT_EQ(legs[5].Leg->PeakState, 1);
    EXPECT_NE(business.PeakTimer(), 0u);
    // Nothing left to ask: the timer stops.
    world.Entries().clear();
    business.RequestPeaks();
    EXPECT_EQ(business.PeakTimer(), 0u);
    // A position change prunes and starts the timer again.
    world.Entries().push_back({{SPos("m2409", qvEngine::TD_SELL), ""}, Trailing(1, 5), nullptr});
    business.OnSyncInfo(kTradeInfoPosition);
    EXPECT_TRUE(world.Entries().empty());
    EXPECT_NE(business.PeakTimer(), 0u);
}

}  // namespace
