// The rules every kind writes, against tables worked out by hand from the rule format.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "CodecHelpers.h"
#include "StrategyWorld.h"

namespace {

using namespace qvEngine;
using strategy_test::Canonical;
using strategy_test::Encode;

RefPtr<SStrategyInfo> Info(int type, StrategyParam* param, int action = -1, int actionParam = -1) {
    RefPtr<SStrategyInfo> info = new SStrategyInfo;
    info->Uid = 7;
    info->Type = type;
    info->Param = param;
    info->Action = action;
    info->ActionParam = actionParam;
    return info;
}

template <typename Record>
Record* New(std::function<void(Record&)> set) {
    Record* record = new Record;
    set(*record);
    return record;
}

WinLoseParam* WinLose(int direction, uint32_t mode, int64_t value, const char* localId = "") {
    return New<WinLoseParam>([&](WinLoseParam& p) {
        p.Pos = SPos("rb2410", direction, 0, AIM_SPECULATION);
        p.Mode = mode;
        p.Value = value;
        p.Percent = 0.05;
        p.LocalId = localId;
    });
}

TraceParam* Trace(int direction, SExePrice price, const char* localId = "", int armed = 0) {
    return New<TraceParam>([&](TraceParam& p) {
        p.Pos = SPos("rb2410", direction, 0, AIM_SPECULATION);
        p.StartPoint = -30;
        p.PullbackPoint = 10;
        p.ExePrice = price;
        p.LocalId = localId;
        p.PullbackEnabled = armed;
    });
}

struct GoldenCase {
    const char* name;
    std::function<RefPtr<SStrategyInfo>()> make;
    const char* descriptor;
    const char* rules;
    int action;  // the record's Action after encoding
};

const GoldenCase kGolden[] = {
    {"time armed at 14:00, default action stored",
     [] { return Info(1, New<TimeStrategyParam>([](auto& p) { p.Seconds = 54000; })); },
     R"({"uid":7,"usr_def":2,"enable":1,"visible":1,"editable":1,"sname":"time","sid":[0,54000]})",
     R"([{"enable":1,"comp_a":"time","comp_b":54000,"comp_params":[],"params":[],"action":17,
          "log_point":1,"trigger":1,"trigger_seq_no":2},
         {"enable":0,"comp_a":53940,"comp_b":"time","comp_params":[],"params":[],"action":0,
          "trigger":1,"trigger_seq_no":1}])",
     17},
    {"time below 60 seconds, own action and argument",
     [] { return Info(1, New<TimeStrategyParam>([](auto& p) { p.Seconds = 30; }), 5, 3); },
     R"({"uid":7,"usr_def":2,"enable":1,"visible":1,"editable":1,"sname":"time","sid":[0,30]})",
     R"([{"enable":0,"comp_a":"time","comp_b":30,"comp_params":[],"params":[3],"action":5,
          "log_point":1,"trigger":1,"trigger_seq_no":2},
         {"enable":1,"comp_a":4294967266,"comp_b":"time","comp_params":[],"params":[],"action":0,
          "trigger":1,"trigger_seq_no":1}])",
     5},
    {"daily fixed loss with the half rate as a real",
     [] { return Info(5, New<EquityLoseParam>([](auto& p) { p.LoseRate = 0.1; }), -1, 3); },
     R"({"uid":7,"usr_def":2,"enable":1,"visible":1,"editable":1,"sname":"daily_fixed_equity",
         "sid":[4]})",
     R"([{"enable":1,"comp_a":"daily_fixed_equity_lose_rate","comp_b":0.1,"comp_params":[],
          "params":[3],"action":9,"log_point":1,"trigger":1,"trigger_seq_no":2},
         {"enable":0,"comp_a":0.05,"comp_b":"daily_fixed_equity_lose_rate","comp_params":[],
          "params":[],"action":0,"trigger":1,"trigger_seq_no":1}])",
     9},
    {"total equity, whole rate still a real",
     [] { return Info(6, New<EquityTotalParam>([](auto& p) { p.LoseRate = 2.0; })); },
     R"({"uid":7,"usr_def":2,"enable":1,"visible":1,"editable":1,"sname":"equity","sid":[3]})",
     R"([{"enable":1,"comp_a":"equity_lose_rate","comp_b":2.0,"comp_params":[],"params":[],
          "action":9,"log_point":1,"trigger":1,"trigger_seq_no":2},
         {"enable":0,"comp_a":1.0,"comp_b":"equity_lose_rate","comp_params":[],"params":[],
          "action":0,"trigger":1,"trigger_seq_no":1}])",
     9},
    {"minimum funds",
     [] { return Info(12, New<AbsEquityParam>([](auto& p) { p.MinFunds = 5000000000000; })); },
     R"({"uid":7,"usr_def":2,"enable":1,"visible":1,"editable":1,"sname":"abs_equity","sid":[7]})",
     R"([{"enable":1,"comp_a":"position_count","comp_b":1,"comp_params":[],"params":[],"action":0,
          "log_point":0,"trigger":1,"trigger_seq_no":2},
         {"enable":0,"comp_a":5000000000000,"comp_b":"equity","comp_params":[],"params":[],
          "action":9,"log_point":1,"trigger":1,"trigger_seq_no":3},
         {"enable":0,"comp_a":0,"comp_b":"position_count","comp_params":[],"params":[],"action":0,
          "log_point":0,"trigger":1,"trigger_seq_no":1}])",
     9},
    {"system trailing take-profit, absolute distances",
     [] {
         return Info(10, New<SysTraceParam>([](auto& p) {
                         p.StartPoint = -300;
                         p.PullbackPoint = 150;
                     }));
     },
     R"({"uid":7,"usr_def":2,"enable":1,"visible":1,"editable":1,"sname":"trace_stop_win",
         "sid":[5]})",
     R"([{"enable":1,"comp_a":1,"comp_b":0,"comp_params":[["event","open_pos"]],
          "params":[1,5,[300,150]],"action":13},
         {"enable":1,"comp_a":1,"comp_b":0,"comp_params":[["expand","position"]],
          "params":[1,5,[300,150]],"action":13,"trigger":2,"trigger_seq_no":2}])",
     13},
    {"system trailing stop-loss starts at 0",
     [] {
         return Info(11, New<SysTraceParam>([](auto& p) {
                         p.StartPoint = 300;
                         p.PullbackPoint = INT64_MIN;
                     }),
                     4);
     },
     R"({"uid":7,"usr_def":2,"enable":1,"visible":1,"editable":1,"sname":"trace_stop_loss",
         "sid":[5]})",
     R"([{"enable":1,"comp_a":1,"comp_b":0,"comp_params":[["event","open_pos"]],
          "params":[1,6,[0,9223372036854775807]],"action":4},
         {"enable":1,"comp_a":1,"comp_b":0,"comp_params":[["expand","position"]],
          "params":[1,6,[0,9223372036854775807]],"action":4,"trigger":2,"trigger_seq_no":2}])",
     4},
    {"single position always sends action 13",
     [] { return Info(9, New<AdminLoseParam>([](auto& p) { p.LoseLimit = -200000; }), 4); },
     R"({"uid":7,"usr_def":2,"enable":1,"visible":1,"editable":1,"sname":"position_stop_loss",
         "sid":[2]})",
     R"([{"enable":1,"comp_a":1,"comp_b":0,"comp_params":[["event","open_pos"]],
          "params":[2,7,200000],"action":13},
         {"enable":1,"comp_a":1,"comp_b":0,"comp_params":[["expand","position"]],
          "params":[2,7,200000],"action":13,"trigger":2,"trigger_seq_no":2}])",
     4},
    {"net-profit trailing, never editable, action not stored",
     [] {
         return Info(14, New<TraceprofitParam>([](auto& p) {
                         p.StartProfit = 100000;
                         p.PullbackProfit = 30000;
                         p.Seconds = 53000;
                     }));
     },
     R"({"uid":7,"usr_def":2,"enable":1,"visible":1,"editable":0,"sname":"trace_net_profit",
         "sid":[9]})",
     R"([{"enable":1,"comp_a":"current_net_profit","comp_b":100000,"comp_params":[],"params":[],
          "action":18,"log_point":0,"trigger":1,"trigger_seq_no":2},
         {"enable":0,"comp_a":["max_net_profit","-","current_net_profit"],"comp_b":30000,
          "comp_params":[],"params":[],"action":16,"log_point":1,"trigger":1,"trigger_seq_no":6},
         {"enable":1,"comp_a":"time","comp_b":53000,"comp_params":[],"params":[],"action":19,
          "log_point":0,"trigger":4,"trigger_seq_no":[1,4,5]},
         {"enable":0,"comp_a":52999,"comp_b":"time","comp_params":[],"params":[],"action":0,
          "log_point":0,"trigger":1,"trigger_seq_no":3},
         {"enable":0,"comp_a":1,"comp_b":0,"comp_params":[],"params":[],"action":0,"log_point":0,
          "trigger":2,"trigger_seq_no":2},
         {"enable":0,"comp_a":1,"comp_b":0,"comp_params":[],"params":[],"action":19,
          "log_point":0,"trigger":3}])",
     -1},
    {"entry limit",
     [] { return Info(15, New<EntryLimtParam>([](auto& p) { p.Count = 5; }), -1, 2); },
     R"({"uid":7,"usr_def":1,"enable":1,"visible":1,"editable":0,"sname":"entry_limit",
         "sid":[10]})",
     R"([{"enable":1,"comp_a":"entry_volume","comp_b":5,"comp_params":[],"params":[2],"action":9,
          "log_point":1,"trigger":1,"trigger_seq_no":2},
         {"enable":0,"comp_a":1,"comp_b":"entry_volume","comp_params":[],"params":[],"action":0,
          "log_point":1,"trigger":3,"trigger_seq_no":1}])",
     -1},
    {"stop-loss at a price on a long position, short form",
     [] { return Info(4, WinLose(TD_BUY, 0, -3500)); },
     R"({"uid":7,"usr_def":1,"enable":1,"visible":1,"editable":1,"sname":"stop_loss",
         "sid":[2,"rb2410",1,1,2]})",
     R"([{"enable":1,"comp_a":3500,"comp_b":"last_price","comp_params":["rb2410",1,1,2],
          "params":["rb2410",1,1,2,"last_price"],"action":8,"log_point":1,"trigger":3}])",
     8},
    {"take-profit by distance on a short position", [] { return Info(3, WinLose(TD_SELL, 1, 20)); },
     R"({"uid":7,"usr_def":1,"enable":1,"visible":1,"editable":1,"sname":"stop_win",
         "sid":[1,"rb2410",0,1,2]})",
     R"([{"enable":1,"comp_a":-20,"comp_b":["last_price","-","cost"],
          "comp_params":["rb2410",0,1,2],"params":["rb2410",0,1,2,"last_price"],"action":8,
          "log_point":1,"trigger":3}])",
     8},
    {"take-profit by rate on a long position", [] { return Info(3, WinLose(TD_BUY, 2, 99)); },
     R"({"uid":7,"usr_def":1,"enable":1,"visible":1,"editable":1,"sname":"stop_win",
         "sid":[1,"rb2410",1,1,2]})",
     R"([{"enable":1,"comp_a":"win_rate","comp_b":0.05,"comp_params":["rb2410",1,1,2],
          "params":["rb2410",1,1,2,"last_price"],"action":8,"log_point":1,"trigger":3}])",
     8},
    {"stop-loss tied to an order, long form",
     [] {
         WinLoseParam* p = WinLose(TD_BUY, 0, 3500, "L1");
         p->ExePrice = SExePrice(PK_LIMIT, 3490);
         return Info(4, p, 5);
     },
     R"({"uid":7,"usr_def":1,"enable":1,"visible":1,"editable":1,"sname":"stop_loss",
         "sid":[2,"rb2410",1,1,2,"L1"]})",
     R"([{"enable":1,"comp_a":"position_size","comp_b":1,"comp_params":["CNY","L1"],"params":[],
          "action":0,"log_point":0,"trigger":4,"trigger_seq_no":[2,4]},
         {"enable":0,"comp_a":3500,"comp_b":"last_price","comp_params":["rb2410",1,1,2,"L1"],
          "params":["rb2410",1,1,2,3490,"L1"],"action":2,"log_point":1,"trigger":1,
          "trigger_seq_no":3},
         {"enable":0,"comp_a":"position_size","comp_b":1,"comp_params":["CNY","L1"],"params":[],
          "action":0,"log_point":0,"trigger":1,"trigger_seq_no":2},
         {"enable":0,"comp_a":"local_id_alive","comp_b":0,"comp_params":["CNY","L1"],
          "params":[],"action":0,"log_point":1,"trigger":3}])",
     2},
    {"trailing take-profit on a long position, short form",
     [] { return Info(7, Trace(TD_BUY, SExePrice(PK_CHASE, 2))); },
     R"({"uid":7,"usr_def":1,"enable":1,"visible":1,"editable":1,"sname":"trace_stop_win",
         "sid":[1,"rb2410",1,1,2]})",
     R"([{"enable":1,"comp_a":["last_price","-","cost"],"comp_b":30,
          "comp_params":["rb2410",1,1,2],"params":["rb2410",1,null,1,2],"action":11,"trigger":1,
          "trigger_seq_no":2},
         {"enable":0,"comp_a":["max_price","-","last_price"],"comp_b":10,
          "comp_params":["rb2410",1,1,2],"params":["rb2410",1,1,2,["ask_bid_price",2]],
          "action":8,"log_point":1,"trigger":3}])",
     8},
    {"trailing take-profit on a short position, pullback armed",
     [] { return Info(7, Trace(TD_SELL, SExePrice(PK_SAME_SIDE, 9), "", 1)); },
     R"({"uid":7,"usr_def":1,"enable":1,"visible":1,"editable":1,"sname":"trace_stop_win",
         "sid":[1,"rb2410",0,1,2]})",
     R"([{"enable":1,"comp_a":-30,"comp_b":["last_price","-","cost"],
          "comp_params":["rb2410",0,1,2],"params":["rb2410",0,null,1,2],"action":11,"trigger":1,
          "trigger_seq_no":2},
         {"enable":1,"comp_a":-10,"comp_b":["max_price","-","last_price"],
          "comp_params":["rb2410",0,1,2],"params":["rb2410",0,1,2,["r_ask_bid_price",1]],
          "action":8,"log_point":1,"trigger":3}])",
     8},
    {"trailing stop-loss tied to an order, long form",
     [] { return Info(8, Trace(TD_BUY, SExePrice(PK_COUNTERPARTY, 9), "L2", 1)); },
     R"({"uid":7,"usr_def":1,"enable":1,"visible":1,"editable":1,"sname":"trace_stop_loss",
         "sid":[1,"rb2410",1,1,2,"L2"]})",
     R"([{"enable":1,"comp_a":"position_size","comp_b":1,"comp_params":["CNY","L2"],"params":[],
          "action":0,"log_point":0,"trigger":4,"trigger_seq_no":[2,5]},
         {"enable":0,"comp_a":1,"comp_b":0,"comp_params":["rb2410",1,1,2,"L2"],
          "params":["rb2410",1,null,1,2,"L2"],"action":11,"log_point":1,"trigger":1,
          "trigger_seq_no":3},
         {"enable":0,"comp_a":["max_price","-","last_price"],"comp_b":10,
          "comp_params":["rb2410",1,1,2,"L2"],"params":["rb2410",1,1,2,["ask_bid_price",1],"L2"],
          "action":2,"log_point":1,"trigger":1,"trigger_seq_no":4},
         {"enable":0,"comp_a":"position_size","comp_b":1,"comp_params":["CNY","L2"],"params":[],
          "action":0,"log_point":0,"trigger":1,"trigger_seq_no":3},
         {"enable":0,"comp_a":"local_id_alive","comp_b":0,"comp_params":["CNY","L2"],
          "params":[],"action":0,"log_point":0,"trigger":3}])",
     2},
    {"conditional order by time, disarmed before its time has passed",
     [] {
         return Info(13, New<PrefillParam>([](PrefillParam& p) {
                         p.LocalId = "G1";
                         p.TriggerArg = 34200;
                         p.InstrumentId = "rb2410";
                         p.OffsetFlag = 1;
                         p.HedgeFlag = 1;
                         p.PosType = 2;
                         p.Volume = 3;
                         p.Price = SExePrice(PK_LIMIT, 3500);
                     }));
     },
     R"({"uid":7,"usr_def":1,"enable":1,"visible":1,"editable":1,"sname":"underground_order",
         "sid":[8,"G1"]})",
     R"([{"enable":0,"comp_a":"time","comp_b":34200,"comp_params":["rb2410"],
          "params":{"instrument_id":"rb2410","direction":1,"hedge_flag":1,"pos_type":2,
                    "price":3500,"vol_total_original":3},
          "action":1,"log_point":1,"trigger":3},
         {"enable":1,"comp_a":34200,"comp_b":"time","comp_params":[],"params":[],"action":0,
          "trigger":1,"trigger_seq_no":1}])",
     -1},
    {"conditional close below a price",
     [] {
         return Info(13, New<PrefillParam>([](PrefillParam& p) {
                         p.LocalId = "G2";
                         p.TriggerKind = PrefillParam::kByPrice;
                         p.TriggerArg = 2;
                         p.Compare = PrefillParam::kBelow;
                         p.TriggerPrice = 3400;
                         p.InstrumentId = "rb2410";
                         p.OffsetFlag = 2;
                         p.IsSell = 1;
                         p.HedgeFlag = 1;
                         p.PosType = 1;
                         p.Volume = 1;
                     }));
     },
     R"({"uid":7,"usr_def":1,"enable":1,"visible":1,"editable":1,"sname":"underground_order",
         "sid":[8,"G2"]})",
     R"([{"enable":1,"comp_a":3400,"comp_b":"last_price","comp_params":["rb2410"],
          "params":{"instrument_id":"rb2410","direction":1,"hedge_flag":1,"pos_type":1,
                    "price":"last_price","vol_total_original":1},
          "action":2,"log_point":1,"trigger":3}])",
     -1},
};

TEST(CodecGoldenTest, EveryKindWritesItsTable) {
    StrategyWorld world;
    for (const GoldenCase& c : kGolden) {
        SCOPED_TRACE(c.name);
        RefPtr<SStrategyInfo> info = c.make();
        const strategy_test::Encoded out = Encode(*info);
        ASSERT_EQ(out.result, EEncodeStrategy::kOk) << out.why;
        EXPECT_EQ(Canonical(out.descriptor), Canonical(c.descriptor));
        EXPECT_EQ(Canonical(out.rules), Canonical(c.rules));
        EXPECT_EQ(info->Action, c.action);
    }
}

TEST(CodecGoldenTest, TimeRulesArmByTheExchangeTimeOfDay) {
    StrategyWorld world;
    const struct {
        int hour, minute, second;
        int armed;
    } cases[] = {{14, 0, 0, 1}, {15, 0, 0, 1}, {15, 0, 1, 0}, {16, 0, 0, 0}, {0, 0, 0, 1}};
    for (const auto& c : cases) {
        world.SetExchangeTime(c.hour, c.minute, c.second);
        EXPECT_EQ(ExchangeTimeOfDay(),
                  static_cast<uint32_t>(c.hour * 3600 + c.minute * 60 + c.second));
        for (int type : {1, 13}) {
            RefPtr<SStrategyInfo> info =
                type == 1 ? Info(1, New<TimeStrategyParam>([](auto& p) { p.Seconds = 54000; }))
                          : Info(13, New<PrefillParam>([](auto& p) { p.TriggerArg = 54000; }));
            const strategy_test::Encoded out = Encode(*info);
            ASSERT_EQ(out.result, EEncodeStrategy::kOk);
            EXPECT_EQ(out.rules[0]["enable"].asInt(), c.armed) << type << " at " << c.hour;
            EXPECT_EQ(out.rules[1]["enable"].asInt(), 1 - c.armed) << type << " at " << c.hour;
        }
    }
}

// Fixed and trailing kinds on long and short positions: which operand the level goes to.
TEST(CodecGoldenTest, OperandsByKindAndDirection) {
    StrategyWorld world;
    const struct {
        int type;
        int direction;
        uint32_t mode;
        const char* a;
        const char* b;
    } cases[] = {
        {4, TD_BUY, 0, "3500", R"("last_price")"},
        {4, TD_SELL, 0, R"("last_price")", "3500"},
        {3, TD_BUY, 0, R"("last_price")", "3500"},
        {3, TD_SELL, 0, "3500", R"("last_price")"},
        {4, TD_BUY, 1, "-3500", R"(["last_price","-","cost"])"},
        {4, TD_SELL, 1, R"(["last_price","-","cost"])", "3500"},
        {4, TD_BUY, 2, "-0.05", R"("win_rate")"},
        {4, TD_SELL, 2, R"("win_rate")", "0.05"},
        // Any other mode is a distance, and the record says so afterwards.
        {3, TD_BUY, 7, R"(["last_price","-","cost"])", "3500"},
        // An unset direction counts as long, as the position items say.
        {3, TD_NONE, 0, R"("last_price")", "3500"},
    };
    for (const auto& c : cases) {
        RefPtr<SStrategyInfo> info = Info(c.type, WinLose(c.direction, c.mode, 3500));
        const strategy_test::Encoded out = Encode(*info);
        ASSERT_EQ(out.result, EEncodeStrategy::kOk);
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.direction) + " " +
                     std::to_string(c.mode));
        EXPECT_EQ(Canonical(out.rules[0]["comp_a"]), Canonical(c.a));
        EXPECT_EQ(Canonical(out.rules[0]["comp_b"]), Canonical(c.b));
        if (c.mode == 7) {
            EXPECT_EQ(static_cast<WinLoseParam*>(info->Param.get())->Mode, 1u);
        }
    }
}

TEST(CodecGoldenTest, EveryPriceSource) {
    StrategyWorld world;
    const struct {
        SExePrice price;
        const char* written;
    } cases[] = {
        {SExePrice(PK_MARKET, 5), R"("last_price")"},
        {SExePrice(PK_CHASE, 3), R"(["ask_bid_price",3])"},
        {SExePrice(PK_COUNTERPARTY, 3), R"(["ask_bid_price",1])"},
        {SExePrice(PK_SAME_SIDE, 3), R"(["r_ask_bid_price",1])"},
        {SExePrice(PK_LIMIT, 9000000000123), "9000000000123"},
        {SExePrice(PK_SAME_SIDE_CHASE, 4), R"(["r_ask_bid_price",4])"},
    };
    for (const auto& c : cases) {
        WinLoseParam* param = WinLose(TD_BUY, 0, 3500);
        param->ExePrice = c.price;
        RefPtr<SStrategyInfo> info = Info(4, param);
        const strategy_test::Encoded out = Encode(*info);
        ASSERT_EQ(out.result, EEncodeStrategy::kOk);
        EXPECT_EQ(Canonical(out.rules[0]["params"][4]), Canonical(c.written)) << c.price.Kind;
    }
}

PrefillParam* PrefillWithLegs(WinlossStrategy* takeProfit, WinlossStrategy* stopLoss) {
    return New<PrefillParam>([&](PrefillParam& p) {
        p.LocalId = "G";
        p.TriggerArg = 60000;
        p.InstrumentId = "rb2410";
        p.OffsetFlag = 1;
        p.TakeProfitLeg = takeProfit;
        p.StopLossLeg = stopLoss;
    });
}

WinlossStrategy* Leg(int type, int64_t mode, int64_t value, SExePrice price = SExePrice()) {
    WinlossStrategy* leg = new WinlossStrategy;
    leg->Type = type;
    leg->Mode = mode;
    leg->Value = value;
    leg->PriceSource = price;
    return leg;
}

// The order object's leg members of every pair the wire can carry; the others are refused.
TEST(CodecGoldenTest, ConditionalOrderLegPairs) {
    StrategyWorld world;
    const SExePrice sameSide(PK_SAME_SIDE, 0);
    const struct {
        const char* name;
        WinlossStrategy* takeProfit;
        WinlossStrategy* stopLoss;
        const char* legs;  // the leg members; null: refused
    } cases[] = {
        {"fixed stop-loss at a price alone", nullptr, Leg(0, 2, 3400),
         R"({"cond_type":8,"stop_type":2,"down_level":3400,"down_price":"last_price"})"},
        {"fixed take-profit by distance alone", Leg(0, 1, 50, sameSide), nullptr,
         R"({"cond_type":8,"stop_type":1,"up_level":50,"up_price":["r_ask_bid_price",1]})"},
        {"two rate legs", Leg(0, 3, RateToBits(0.05)), Leg(0, 3, RateToBits(0.02)),
         R"({"cond_type":8,"stop_type":3,"up_level":0.05,"up_price":"last_price",
             "down_level":0.02,"down_price":"last_price"})"},
        {"trailing take-profit with a distance stop-loss", Leg(1, 20, 10),
         Leg(0, 1, 30, SExePrice(PK_LIMIT, 3300)),
         R"({"cond_type":8,"stop_type":4,"up_level":[20,10],"up_price":"last_price",
             "down_level":30,"down_price":3300})"},
        {"trailing take-profit alone", Leg(1, 20, 10), nullptr,
         R"({"cond_type":8,"stop_type":4,"up_level":[20,10],"up_price":"last_price"})"},
        {"trailing stop-loss alone", nullptr, Leg(1, 0, 15),
         R"({"cond_type":8,"stop_type":5,"down_level":15,"down_price":"last_price"})"},
        {"no legs", nullptr, nullptr, "{}"},
        {"trailing take-profit with a price stop-loss", Leg(1, 20, 10), Leg(0, 2, 3400), nullptr},
        {"fixed legs of two stop types", Leg(0, 1, 50), Leg(0, 2, 3400), nullptr},
        {"fixed take-profit with a trailing stop-loss", Leg(0, 1, 50), Leg(1, 0, 15), nullptr},
        {"two trailing legs", Leg(1, 20, 10), Leg(1, 0, 15), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<SStrategyInfo> info = Info(13, PrefillWithLegs(c.takeProfit, c.stopLoss));
        const strategy_test::Encoded out = Encode(*info);
        if (c.legs == nullptr) {
            EXPECT_EQ(out.result, EEncodeStrategy::kLegs);
            EXPECT_NE(out.why.find("止盈与止损无法一同下达"), std::string::npos);
            continue;
        }
        ASSERT_EQ(out.result, EEncodeStrategy::kOk) << out.why;
        Json::Value legs = strategy_test::Parsed(c.legs);
        Json::Value order = out.rules[0]["params"];
        for (const char* plain : {"instrument_id", "direction", "hedge_flag", "pos_type", "price",
                                  "vol_total_original"}) {
            order.removeMember(plain);
        }
        EXPECT_EQ(Canonical(order), Canonical(legs));
    }
}

// What the wire cannot carry is refused with a text, never sent half-written.
TEST(CodecGoldenTest, RefusedRequests) {
    StrategyWorld world;
    const auto prefill = [](uint32_t kind, int compare) {
        return Info(13, New<PrefillParam>([&](PrefillParam& p) {
                        p.TriggerKind = kind;
                        p.Compare = compare;
                    }));
    };
    RefPtr<MntnMarginParam> margin = new MntnMarginParam;
    WinLoseParam* oddPrice = WinLose(TD_BUY, 0, 1);
    oddPrice->ExePrice = SExePrice(9, 1);
    TraceParam* oddTracePrice = Trace(TD_BUY, SExePrice(-1, 0));
    PrefillParam* oddOrderPrice = PrefillWithLegs(nullptr, nullptr);
    oddOrderPrice->Price = SExePrice(6, 0);
    PrefillParam* oddLegPrice = PrefillWithLegs(nullptr, Leg(0, 2, 1, SExePrice(7, 0)));
    const struct {
        const char* name;
        RefPtr<SStrategyInfo> info;
        EStrategyRequest request;
        EEncodeStrategy result;
    } cases[] = {
        {"maintenance margin create", Info(16, margin.get()), EStrategyRequest::kCreate,
         EEncodeStrategy::kNoWriter},
        {"maintenance margin modify", Info(16, margin.get()), EStrategyRequest::kModify,
         EEncodeStrategy::kNoWriter},
        {"kind 2", Info(2, new TimeStrategyParam), EStrategyRequest::kCreate,
         EEncodeStrategy::kNoWriter},
        {"unset kind", Info(-1, new TimeStrategyParam), EStrategyRequest::kCreate,
         EEncodeStrategy::kNoWriter},
        {"net-profit trailing modify", Info(14, new TraceprofitParam), EStrategyRequest::kModify,
         EEncodeStrategy::kNoWriter},
        {"no parameter record", Info(4, nullptr), EStrategyRequest::kCreate,
         EEncodeStrategy::kNoParam},
        {"parameter record of another kind", Info(7, WinLose(TD_BUY, 0, 1)),
         EStrategyRequest::kModify, EEncodeStrategy::kNoParam},
        {"trigger of no known kind", prefill(5, 3), EStrategyRequest::kCreate,
         EEncodeStrategy::kTrigger},
        {"trigger read without a kind", prefill(PrefillParam::kNoTrigger, 3),
         EStrategyRequest::kModify, EEncodeStrategy::kTrigger},
        {"price trigger with no comparison", prefill(1, 0), EStrategyRequest::kCreate,
         EEncodeStrategy::kTrigger},
        {"stop price of no kind", Info(4, oddPrice), EStrategyRequest::kCreate,
         EEncodeStrategy::kPriceSource},
        {"trailing price of no kind", Info(8, oddTracePrice), EStrategyRequest::kCreate,
         EEncodeStrategy::kPriceSource},
        {"order price of no kind", Info(13, oddOrderPrice), EStrategyRequest::kCreate,
         EEncodeStrategy::kPriceSource},
        {"leg price of no kind", Info(13, oddLegPrice), EStrategyRequest::kCreate,
         EEncodeStrategy::kPriceSource},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const strategy_test::Encoded out = Encode(*c.info, c.request);
        EXPECT_EQ(out.result, c.result);
        EXPECT_FALSE(out.why.empty());
    }
    // The net-profit trailing kind is created, only never modified.
    RefPtr<SStrategyInfo> profit = Info(14, new TraceprofitParam);
    EXPECT_EQ(Encode(*profit).result, EEncodeStrategy::kOk);
    // Every other writable kind is modified as it is created.
    for (const GoldenCase& c : kGolden) {
        RefPtr<SStrategyInfo> info = c.make();
        if (info->Type != 14) {
            EXPECT_EQ(Encode(*info, EStrategyRequest::kModify).result, EEncodeStrategy::kOk)
                << c.name;
        }
    }
}

}  // namespace
