// Reading query answers: what each reader accepts, what it refuses (Type set, no Param), and the
// values it takes from the rules.
#include <gtest/gtest.h>

#include "CodecHelpers.h"
#include "StrategyDump.h"
#include "StrategyWorld.h"

namespace {

using namespace qvEngine;
using strategy_test::Dump;
using strategy_test::Parsed;

// The dump of the record read from the item text [sid, descriptor, rules].
std::string Read(const std::string& item) {
    RefPtr<SStrategyInfo> info = new SStrategyInfo;
    DecodeStrategyItem(Parsed(item), *info);
    return Dump(*info);
}

const char* const kHead = R"("uid":7,"usr_def":1,"enable":1,"visible":0,"editable":1)";

std::string Item(const std::string& sname, const std::string& sid, const std::string& rules) {
    return "[5,{" + std::string(kHead) + ",\"sname\":\"" + sname + "\",\"sid\":" + sid + "}," +
           rules + "]";
}

// One stop-loss rule of the short form with the given operands and "params".
std::string StopRule(const std::string& a, const std::string& b, const std::string& params) {
    return R"({"enable":1,"comp_a":)" + a + R"(,"comp_b":)" + b +
           R"(,"comp_params":["rb2410",1,1,2],"params":)" + params + R"(,"action":8})";
}

TEST(CodecReadTest, AccountKinds) {
    StrategyWorld world;
    const std::string time0 = R"({"comp_a":"time","comp_b":54000,"params":[3],"action":17})";
    const std::string time1 = R"({"comp_a":53940,"comp_b":"time","params":[],"action":0})";
    const struct {
        const char* name;
        std::string item;
        const char* dump;
    } cases[] = {
        {"time", Item("time", "[0,54000]", "[" + time0 + "," + time1 + "]"),
         "uid 7 sid 5 type 1 action 17 param 3 usr 1 flags 1010 | time 54000"},
        {"time marked if", Item("time", R"([0,54000,"if"])", "[" + time0 + "," + time1 + "]"),
         "uid 7 sid 5 type 1 action 17 param 3 usr 1 flags 1010 | time 54000"},
        {"time marked cf", Item("time", R"([0,54000,"cf"])", "[" + time0 + "," + time1 + "]"),
         "uid 7 sid 5 type 1 action 17 param 3 usr 1 flags 1010 | time 54000"},
        {"time marked otherwise",
         Item("time", R"([0,54000,"xf"])", "[" + time0 + "," + time1 + "]"),
         "uid 7 sid 5 type 1 action -1 param -1 usr 1 flags 1010 | null"},
        {"time of day no integer", Item("time", R"([0,"54000"])", "[" + time0 + "," + time1 + "]"),
         "uid 7 sid 5 type 1 action -1 param -1 usr 1 flags 1010 | null"},
        {"time compared with another quantity",
         Item("time", "[0,54000]", R"([{"comp_a":"equity","comp_b":1,"params":[]},)" + time1 + "]"),
         "uid 7 sid 5 type 1 action -1 param -1 usr 1 flags 1010 | null"},
        {"time with a text argument",
         Item("time", "[0,54000]",
              R"([{"comp_a":"time","comp_b":1,"params":["x"]},)" + time1 + "]"),
         "uid 7 sid 5 type 1 action -1 param -1 usr 1 flags 1010 | null"},
        {"daily fixed loss with a text argument",
         Item("daily_fixed_equity", "[4]", R"([{"comp_b":0.1,"params":["x"],"action":9}])"),
         "uid 7 sid 5 type 5 action 9 param -1 usr 1 flags 1010 | daily 0.10000000000000001"},
        {"total equity with an integer rate",
         Item("equity", "[3]", R"([{"comp_b":1,"params":[4],"action":9}])"),
         "uid 7 sid 5 type 6 action 9 param 4 usr 1 flags 1010 | equity 1"},
        {"minimum funds",
         Item("abs_equity", "[7]",
              R"([{},{"comp_a":5000000000000,"comp_b":"equity","action":9},{}])"),
         "uid 7 sid 5 type 12 action 9 param -1 usr 1 flags 1010 | abs 5000000000000"},
        {"minimum funds of two rules",
         Item("abs_equity", "[7]", R"([{},{"comp_a":5,"comp_b":"equity","action":9}])"),
         "uid 7 sid 5 type 12 action -1 param -1 usr 1 flags 1010 | null"},
        {"system trailing stop-loss, 64-bit distances",
         Item(
             "trace_stop_win", "[5]",
             R"([{"comp_params":[["event","open_pos"]],"params":[1,6,[0,5000000000000]],"action":13},
                  {"comp_params":[["expand","position"]],"params":[1,6,[0,5000000000000]]}])"),
         "uid 7 sid 5 type 11 action 13 param -1 usr 1 flags 1010 | systrace 0 5000000000000"},
        {"system trailing with unequal params",
         Item("trace_stop_win", "[5]",
              R"([{"comp_params":[["event","open_pos"]],"params":[1,5,[1,2]]},
                  {"comp_params":[["expand","position"]],"params":[1,5,[1,3]]}])"),
         "uid 7 sid 5 type 10 action -1 param -1 usr 1 flags 1010 | null"},
        {"system trailing with swapped markers",
         Item("trace_stop_win", "[5]",
              R"([{"comp_params":[["expand","position"]],"params":[1,5,[1,2]]},
                  {"comp_params":[["event","open_pos"]],"params":[1,5,[1,2]]}])"),
         "uid 7 sid 5 type 10 action -1 param -1 usr 1 flags 1010 | null"},
        {"single position",
         Item("position_stop_loss", "[2]",
              R"([{"comp_params":[["event","open_pos"]],"params":[2,7,200000],"action":13},
                  {"comp_params":[["expand","position"]],"params":[2,7,200000],"action":13}])"),
         "uid 7 sid 5 type 9 action -1 param -1 usr 1 flags 1010 | adminlose 200000"},
        {"single position of another group",
         Item("position_stop_loss", "[2]",
              R"([{"comp_params":[["event","open_pos"]],"params":[1,7,200000]},
                  {"comp_params":[["expand","position"]],"params":[1,7,200000]}])"),
         "uid 7 sid 5 type 9 action -1 param -1 usr 1 flags 1010 | null"},
        {"net-profit trailing, 64-bit amounts",
         Item("trace_net_profit", "[9]",
              R"([{"comp_b":5000000000000},{"comp_b":-3,"params":[1],"action":16},
                  {"comp_b":53000}])"),
         "uid 7 sid 5 type 14 action 16 param 1 usr 1 flags 1010 | traceprofit 5000000000000 -3 "
         "53000"},
        {"entry limit", Item("entry_limit", "[10]", R"([{"comp_b":5,"action":9}])"),
         "uid 7 sid 5 type 15 action 9 param -1 usr 1 flags 1010 | entry 5"},
        {"maintenance margin", Item("x", "[11]", R"([{"comp_b":"1.5","action":9}])"),
         "uid 7 sid 5 type 16 action 9 param -1 usr 1 flags 1000 | margin 1.5"},
        {"maintenance margin with a numeric threshold",
         Item("x", "[11]", R"([{"comp_b":1.5,"action":9}])"),
         "uid 7 sid 5 type 16 action -1 param -1 usr 1 flags 1000 | null"},
        {"unknown family", Item("time", "[6]", "[]"),
         "uid 7 sid 5 type -1 action -1 param -1 usr 1 flags 1010 | null"},
        {"family of another keyword", Item("time", "[1]", "[]"),
         "uid 7 sid 5 type -1 action -1 param -1 usr 1 flags 1010 | null"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Read(c.item), c.dump) << c.name;
    }
}

TEST(CodecReadTest, PositionKinds) {
    StrategyWorld world;
    const std::string sid = R"([2,"rb2410",1,1,2])";
    const std::string head = "uid 7 sid 5 type ";
    const struct {
        const char* name;
        std::string item;
        const char* dump;
    } cases[] = {
        {"stop-loss with four params items: market price",
         Item("stop_loss", sid, "[" + StopRule("3500", R"("last_price")", R"(["a",1,1,2])") + "]"),
         "4 action 8 param -1 usr 1 flags 1010 | winlose pos(rb2410,1,0,1)  0 3500 0 "
         "price(0,0)"},
        {"stop-loss chasing two levels on the same side",
         Item("stop_loss", sid,
              "[" + StopRule("3500", R"("last_price")", R"(["a",1,1,2,["r_ask_bid_price",2]])") +
                  "]"),
         "4 action 8 param -1 usr 1 flags 1010 | winlose pos(rb2410,1,0,1)  0 3500 0 "
         "price(5,2)"},
        {"stop-loss by distance reads back the distance",
         Item("stop_loss", sid,
              "[" + StopRule("-20", R"(["last_price","-","cost"])", R"(["a",1,1,2,7])") + "]"),
         "4 action 8 param -1 usr 1 flags 1010 | winlose pos(rb2410,1,0,1)  1 20 0 price(4,7)"},
        {"stop-loss at the most negative price saturates",
         Item("stop_loss", sid,
              "[" + StopRule("-9223372036854775808", R"("last_price")", R"(["a",1,1,2])") + "]"),
         "4 action 8 param -1 usr 1 flags 1010 | winlose pos(rb2410,1,0,1)  0 "
         "9223372036854775807 0 price(0,0)"},
        {"stop-loss with a price source of another shape",
         Item("stop_loss", sid,
              "[" + StopRule("3500", R"("last_price")", R"(["a",1,1,2,["other",2]])") + "]"),
         "4 action -1 param -1 usr 1 flags 1010 | null"},
        {"stop-loss with three params items",
         Item("stop_loss", sid, "[" + StopRule("3500", R"("last_price")", R"(["a",1,1])") + "]"),
         "4 action -1 param -1 usr 1 flags 1010 | null"},
        {"stop-loss without a numeric operand",
         Item("stop_loss", sid,
              "[" + StopRule(R"("x")", R"("last_price")", R"(["a",1,1,2])") + "]"),
         "4 action -1 param -1 usr 1 flags 1010 | null"},
        {"stop-loss of two rules",
         Item("stop_loss", sid,
              "[" + StopRule("1", "2", R"(["a",1,1,2])") + "," +
                  StopRule("1", "2", R"(["a",1,1,2])") + "]"),
         "4 action -1 param -1 usr 1 flags 1010 | null"},
        {"take-profit on a market instrument id",
         Item("stop_win", R"([1,1201,0,3,1,"L9"])",
              R"([{},)" + StopRule(R"("win_rate")", "0.25", R"(["a",1,1,2])") + ",{},{}]"),
         "3 action 8 param -1 usr 1 flags 1010 | winlose pos(rb2410,0,1,3) L9 2 0 0.25 "
         "price(0,0)"},
        {"take-profit on an id the market node lacks",
         Item("stop_win", "[1,999,1,1,2]",
              "[" + StopRule("3500", R"("last_price")", R"([0,0,0,0])") + "]"),
         "3 action 8 param -1 usr 1 flags 1010 | winlose pos(,1,0,1)  0 3500 0 price(0,0)"},
        {"position of four items",
         Item("stop_loss", R"([2,"rb2410",1,1])",
              "[" + StopRule("1", R"("last_price")", R"([0,0,0,0])") + "]"),
         "4 action -1 param -1 usr 1 flags 1010 | null"},
        {"position with neither a code nor an integer",
         Item("stop_loss", R"([2,{},"a",[],null])",
              "[" + StopRule("1", R"("last_price")", R"([0,0,0,0])") + "]"),
         "4 action -1 param -1 usr 1 flags 1010 | null"},
        {"trailing stop-loss under the take-profit keyword",
         Item("trace_stop_win", R"([1,"rb2410",1,1,2])",
              R"([{"comp_a":1,"comp_b":0},
                  {"enable":1,"comp_a":["max_price","-","last_price"],"comp_b":10,
                   "params":["rb2410",1,1,2,["ask_bid_price",3]],"action":8}])"),
         "8 action 8 param -1 usr 1 flags 1010 | trace pos(rb2410,1,0,1)  0 10 price(1,3) 1 0 0 "
         "1"},
        {"trailing take-profit of the long form",
         Item("trace_stop_win", R"([1,"rb2410",0,1,2,"L3"])",
              R"([{},{"comp_a":-30,"comp_b":["last_price","-","cost"]},
                  {"enable":0,"comp_a":-10,"comp_b":["max_price","-","last_price"],
                   "params":["rb2410",0,1,2,"last_price","L3"],"action":2},{},{}])"),
         "7 action 2 param -1 usr 1 flags 1010 | trace pos(rb2410,0,0,1) L3 30 10 price(0,0) 0 0 "
         "0 1"},
        {"trailing of four rules",
         Item("trace_stop_loss", R"([1,"rb2410",1,1,2])", "[{},{},{},{}]"),
         "7 action -1 param -1 usr 1 flags 1010 | null"},
        {"trailing without an integer pullback operand",
         Item("trace_stop_loss", R"([1,"rb2410",1,1,2])",
              R"([{"comp_a":1,"comp_b":0},{"comp_a":"x","comp_b":[],"params":[0,0,0,0]}])"),
         "7 action -1 param -1 usr 1 flags 1010 | null"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Read(c.item), head + c.dump) << c.name;
    }
}

TEST(CodecReadTest, ConditionalOrders) {
    StrategyWorld world;
    const auto item = [](const std::string& a, const std::string& b, const std::string& order) {
        return Item("underground_order", R"([8,"G7"])",
                    R"([{"comp_a":)" + a + R"(,"comp_b":)" + b + R"(,"params":)" + order +
                        R"(,"action":2}])");
    };
    const std::string order =
        R"({"instrument_id":"rb2410","direction":1,"hedge_flag":1,"pos_type":1,
            "price":["ask_bid_price",2],"vol_total_original":4,"cond_type":8,"stop_type":4,
            "up_level":[20,10],"up_price":"last_price","down_level":30,"down_price":3300})";
    const std::string head = "uid 7 sid 5 type 13 action 2 param -1 usr 1 flags 1010 | prefill G7 ";
    const std::string body =
        " rb2410 2 1 1 1 4 price(1,2) win(1,20,10,price(0,0),0,0,0,1) "
        "loss(0,1,30,price(4,3300),0,0,0,1)";
    const struct {
        const char* name;
        std::string item;
        std::string dump;
    } cases[] = {
        {"time", item(R"("time")", "34200", order), head + "0 0 34200 0 0" + body},
        {"time on the right", item("34200", R"("time")", order), head + "0 0 34200 0 0" + body},
        {"above a 64-bit price", item(R"("last_price")", "5000000000000", order),
         head + "1 0 0 3 5000000000000" + body},
        {"below a price", item("3400", R"("last_price")", order), head + "1 0 0 4 3400" + body},
        {"another quantity: no trigger and no legs", item(R"("bid_price")", "3400", order),
         head + "2 0 0 0 0 rb2410 2 1 1 1 4 price(1,2) win() loss()"},
        {"two texts: no trigger", item(R"("x")", R"("time")", order),
         head + "2 0 0 0 0 rb2410 2 1 1 1 4 price(1,2) win() loss()"},
        {"an order that is no object", item(R"("time")", "1", "[1]"),
         "uid 7 sid 5 type 13 action -1 param -1 usr 1 flags 1010 | null"},
        {"rate legs",
         item(R"("time")", "1",
              R"({"direction":0,"stop_type":3,"up_level":0.05,"down_level":2,"down_price":7})"),
         head + "0 0 1 0 0  2 0 0 0 0 price(0,0) win(0,3," + std::to_string(RateToBits(0.05)) +
             ",price(0,0),0,0,0,1) loss(0,3," + std::to_string(RateToBits(2.0)) +
             ",price(4,7),0,0,0,1)"},
        {"a trailing stop-loss",
         item(R"("time")", "1", R"({"direction":0,"stop_type":5,"down_level":15,"up_level":9})"),
         head + "0 0 1 0 0  2 0 0 0 0 price(0,0) win() loss(1,0,15,price(0,0),0,0,0,1)"},
        {"a stop type of no kind", item(R"("time")", "1", R"({"stop_type":6,"down_level":15})"),
         head + "0 0 1 0 0  2 0 0 0 0 price(0,0) win() loss()"},
        {"a trailing take-profit of one level",
         item(R"("time")", "1", R"({"stop_type":4,"up_level":[20]})"),
         head + "0 0 1 0 0  2 0 0 0 0 price(0,0) win() loss()"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Read(c.item), c.dump) << c.name;
    }
}

// Real numbers where the rules hold whole numbers are read as the JSON library converts them:
// cut toward zero (3500.7 gives 3500), never read as 0; a real beyond the field's range reads as
// 0. The cases are the examples of the readers, with a fraction added.
TEST(CodecReadTest, RealNumbersAreCutTowardZero) {
    StrategyWorld world;
    const std::string sid = R"([2,"rb2410",1,1,2])";
    const std::string cost = R"(["last_price","-","cost"])";
    const std::string order =
        R"({"instrument_id":"rb2410","direction":1.0,"hedge_flag":1.9,"pos_type":1.2,
            "price":"last_price","vol_total_original":4.5,"stop_type":1,"down_level":30.7,
            "up_level":-60.2})";
    const auto prefill = [](const std::string& a, const std::string& b, const std::string& o) {
        return Item("underground_order", R"([8,"G7"])",
                    R"([{"comp_a":)" + a + R"(,"comp_b":)" + b + R"(,"params":)" + o +
                        R"(,"action":2.0}])");
    };
    const std::string legs =
        " rb2410 2 1 1 1 4 price(0,0) win(0,1,-60,price(0,0),0,0,0,1) "
        "loss(0,1,30,price(0,0),0,0,0,1)";
    const std::string prefillHead =
        "uid 7 sid 5 type 13 action 2 param -1 usr 1 flags 1010 | prefill G7 ";
    const struct {
        const char* name;
        std::string item;
        std::string dump;
    } cases[] = {
        {"stop-loss at a price, long",
         Item("stop_loss", sid,
              "[" + StopRule("3500.7", R"("last_price")", R"(["a",1,1,2])") + "]"),
         "uid 7 sid 5 type 4 action 8 param -1 usr 1 flags 1010 | winlose pos(rb2410,1,0,1)  0 "
         "3500 0 price(0,0)"},
        {"stop-loss at a price, short",
         Item("stop_loss", R"([2,"rb2410",0,1,2])",
              "[" + StopRule(R"("last_price")", "3500.7", R"(["a",0,1,2])") + "]"),
         "uid 7 sid 5 type 4 action 8 param -1 usr 1 flags 1010 | winlose pos(rb2410,0,0,1)  0 "
         "3500 0 price(0,0)"},
        {"stop-loss by distance from cost, long",
         Item("stop_loss", sid, "[" + StopRule("-20.5", cost, R"(["a",1,1,2])") + "]"),
         "uid 7 sid 5 type 4 action 8 param -1 usr 1 flags 1010 | winlose pos(rb2410,1,0,1)  1 "
         "20 0 price(0,0)"},
        {"take-profit by distance from cost, long",
         Item("stop_win", R"([1,"rb2410",1,1,2])",
              "[" + StopRule(cost, "20.9", R"(["a",1,1,2])") + "]"),
         "uid 7 sid 5 type 3 action 8 param -1 usr 1 flags 1010 | winlose pos(rb2410,1,0,1)  1 "
         "20 0 price(0,0)"},
        {"a price beyond 64 bits",
         Item("stop_loss", sid, "[" + StopRule("1e30", R"("last_price")", R"(["a",1,1,2])") + "]"),
         "uid 7 sid 5 type 4 action 8 param -1 usr 1 flags 1010 | winlose pos(rb2410,1,0,1)  0 "
         "0 0 price(0,0)"},
        {"conditional order above a price", prefill(R"("last_price")", "3400.9", order),
         prefillHead + "1 0 0 3 3400" + legs},
        {"conditional order below a price", prefill("-3400.9", R"("last_price")", order),
         prefillHead + "1 0 0 4 -3400" + legs},
        {"conditional order at a time", prefill(R"("time")", "34200.5", order),
         prefillHead + "0 0 34200 0 0" + legs},
        {"conditional order with a trailing stop-loss leg",
         prefill(R"("time")", "1", R"({"stop_type":5,"down_level":15.2})"),
         prefillHead + "0 0 1 0 0  2 0 0 0 0 price(0,0) win() loss(1,0,15,price(0,0),0,0,0,1)"},
        {"net-profit trailing",
         Item("trace_net_profit", "[9]",
              R"([{"comp_b":5000.7},{"comp_b":-3.2,"params":[1],"action":16.0},
                  {"comp_b":53000.9}])"),
         "uid 7 sid 5 type 14 action 16 param 1 usr 1 flags 1010 | traceprofit 5000 -3 53000"},
        {"entry limit", Item("entry_limit", "[10]", R"([{"comp_b":5.9,"action":9}])"),
         "uid 7 sid 5 type 15 action 9 param -1 usr 1 flags 1010 | entry 5"},
        {"entry limit beyond the unsigned range",
         Item("entry_limit", "[10]", R"([{"comp_b":-1.5,"action":9}])"),
         "uid 7 sid 5 type 15 action 9 param -1 usr 1 flags 1010 | entry 0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Read(c.item), c.dump) << c.name;
    }
}

// IsSell follows the direction the other way round for a close.
TEST(CodecReadTest, ConditionalOrderDirection) {
    StrategyWorld world;
    const struct {
        int action;
        int direction;
        uint32_t isSell;
    } cases[] = {{1, 1, 0}, {1, 0, 1}, {1, 7, 1}, {2, 1, 1}, {2, 0, 0}, {2, 7, 0}};
    for (const auto& c : cases) {
        const std::string text =
            Item("underground_order", R"([8,"G"])",
                 R"([{"comp_a":"time","comp_b":1,"action":)" + std::to_string(c.action) +
                     R"(,"params":{"direction":)" + std::to_string(c.direction) + "}}]");
        RefPtr<SStrategyInfo> info = new SStrategyInfo;
        DecodeStrategyItem(Parsed(text), *info);
        auto* prefill = dynamic_cast<PrefillParam*>(info->Param.get());
        ASSERT_NE(prefill, nullptr);
        EXPECT_EQ(prefill->IsSell, c.isSell) << c.action << " " << c.direction;
    }
}

TEST(CodecReadTest, DescriptorFlagsAndDroppedParameters) {
    StrategyWorld world;
    RefPtr<SStrategyInfo> info = new SStrategyInfo;
    info->Param = new TimeStrategyParam;
    DecodeStrategyItem(
        Parsed(R"(["x",{"uid":"7","usr_def":2,"enable":true,"visible":2,"editable":1,"sid":[6]}])"),
        *info);
    EXPECT_EQ(Dump(*info), "uid 0 sid -1 type -1 action -1 param -1 usr 0 flags 1010 | null");
    // A reader whose checks fail never leaves a record of another kind attached.
    info->Param = new TimeStrategyParam;
    DecodeStrategy(Parsed(R"({"sname":"stop_loss","sid":[2]})"), Parsed("[]"), *info);
    EXPECT_EQ(info->Type, ST_STOP_LOSS);
    EXPECT_FALSE(info->Param);
    for (const auto reader : {&ReadStopWin, &ReadStopLoss, &ReadTrace, &ReadPositionStopLoss}) {
        info->Param = new TimeStrategyParam;
        reader(Json::Value(), Json::Value(), *info);
        EXPECT_FALSE(info->Param);
    }
}

TEST(CodecReadTest, PositionItems) {
    StrategyWorld world;
    Json::Value written(Json::arrayValue);
    written.append(0);
    WritePosition(written, SPos("rb2410", TD_SELL, 1, AIM_HEDGE));
    EXPECT_EQ(strategy_test::Canonical(written), R"([0,"rb2410",0,3,1])");
    SPos pos("kept", TD_BUY);
    EXPECT_FALSE(ReadPosition(Parsed(R"([0,"rb2410",0,3])"), pos));
    EXPECT_FALSE(ReadPosition(Parsed(R"({"a":1})"), pos));
    EXPECT_EQ(pos.InstrumentId, "kept");
    ASSERT_TRUE(ReadPosition(written, pos));
    EXPECT_EQ(pos.GetDebugString(), "rb2410 空 套保 昨 ");
    // Item 1 of another type still reads when an integer follows; the code is then empty.
    ASSERT_TRUE(ReadPosition(Parsed(R"([0,null,1,1,2])"), pos));
    EXPECT_EQ(pos.InstrumentId, "");
    EXPECT_EQ(pos.Direction, TD_BUY);
}

}  // namespace
