// What each kind of operation sends: the command code and every member of the body, the attached
// legs, and the operations that send nothing.
#include <gtest/gtest.h>

#include <functional>

#include "OrderFixture.h"
#include "hostLib/CodingConv.h"
#include "hostLib/CommandLinks.h"
#include "orders/SubmitRequest.h"
#include "qvEngine/json/JsonText.h"

namespace qvtrader::test {
namespace {

using qvEngine::RefPtr;
using qvEngine::SSubmitInfo;

RefPtr<WinlossStrategy> Leg(int type, int64_t mode, int64_t value, qvEngine::SExePrice price) {
    RefPtr<WinlossStrategy> leg = new WinlossStrategy;
    leg->Type = type;
    leg->Mode = mode;
    leg->Value = value;
    leg->PriceSource = price;
    return leg;
}

RefPtr<WinlossStrategy> TrailingWin(int triggered = 0) {
    RefPtr<WinlossStrategy> leg = Leg(1, 20, 5, {qvEngine::PK_SAME_SIDE, 0});
    leg->Triggered = triggered;
    return leg;
}

RefPtr<qvEngine::Prefill::Condition> Trigger(int kind, const std::string& id) {
    RefPtr<qvEngine::Prefill::Condition> condition = new qvEngine::Prefill::Condition;
    condition->CondOrderType = kind;
    condition->ScheduledTime = 34200;
    condition->StopBelow = 1;
    condition->CondOrderPrice = 3450;
    condition->Id = id;
    return condition;
}

using Change = std::function<void(SSubmitInfo&)>;

class RequestTest : public OrderFixture {};

TEST_F(RequestTest, EachOperationSendsItsCodeAndBody) {
    struct SCase {
        const char* Name;
        int OffsetFlag;
        const char* Instrument;
        Change Edit;
        int Code;
        const char* Body;  // "RID" stands for the request identifier
    };
    const SCase cases[] = {
        {"domestic limit open", qvEngine::OP_OPEN, "rb2410",
         [](SSubmitInfo& i) {
             i.EntryOrderRef = "55";  // not written for a domestic open
         },
         2001,
         R"({"direction":1,"hedge_flag":1,"initiator":7,"instrument_id":"rb2410","offset_flag":1,
             "order_type":0,"pos_type":2,"price":3500,"request_id":"RID","sched_time":0,
             "valid_time":0,"valid_type":0,"vol_total_original":3})"},
        {"market open", qvEngine::OP_OPEN, "rb2410", [](SSubmitInfo& i) { i.IsLimit = 0; }, 2001,
         R"({"direction":1,"hedge_flag":1,"initiator":7,"instrument_id":"rb2410","offset_flag":1,
             "order_type":6,"pos_type":2,"request_id":"RID","sched_time":0,"valid_time":0,
             "valid_type":0,"vol_total_original":3})"},
        {"foreign open referring to a 64-bit order id", qvEngine::OP_OPEN, "cl2412",
         [](SSubmitInfo& i) { i.EntryOrderRef = "9007199254740993"; }, 2001,
         R"({"direction":1,"entry_order_ref":9007199254740993,"hedge_flag":1,"initiator":7,
             "instrument_id":"cl2412","offset_flag":1,"order_type":0,"pos_type":2,"price":3500,
             "request_id":"RID","sched_time":0,"valid_time":0,"valid_type":0,
             "vol_total_original":3})"},
        {"close of yesterday's hedge by fill", qvEngine::OP_CLOSE, "rb2410",
         [](SSubmitInfo& i) {
             i.Pos = qvEngine::SPos("rb2410", qvEngine::TD_SELL, 1, qvEngine::AIM_HEDGE);
             i.EntryTradeRef = "T-88";
         },
         2001,
         R"({"cond_type":0,"direction":0,"down_level":0,"down_price":0,"entry_trade_ref":"T-88",
             "hedge_flag":3,"initiator":7,"instrument_id":"rb2410","offset_flag":2,
             "order_type":0,"pos_type":1,"price":3500,"request_id":"RID","sched_time":0,
             "stop_price":0,"stop_type":0,"up_level":0,"up_price":0,"valid_time":0,
             "valid_type":0,"vol_total_original":3})"},
        {"open with fixed price legs", qvEngine::OP_OPEN, "rb2410",
         [](SSubmitInfo& i) {
             i.StopLoss = Leg(0, 2, 3400, {qvEngine::PK_LIMIT, 3390});
             i.TakeProfit = Leg(0, 2, 3600, {qvEngine::PK_MARKET, 0});
         },
         2001,
         R"({"cond_type":8,"direction":1,"down_level":3400,"down_price":3390,"hedge_flag":1,
             "initiator":7,"instrument_id":"rb2410","offset_flag":1,"order_type":0,"pos_type":2,
             "price":3500,"request_id":"RID","sched_time":0,"stop_type":2,"up_level":3600,
             "up_price":"last_price","valid_time":0,"valid_type":0,"vol_total_original":3})"},
        {"open with percent legs", qvEngine::OP_OPEN, "rb2410",
         [](SSubmitInfo& i) {
             i.StopLoss = Leg(0, 3, RateToBits(0.05), {qvEngine::PK_MARKET, 0});
             i.TakeProfit = Leg(0, 3, RateToBits(0.125), {qvEngine::PK_MARKET, 0});
         },
         2001,
         R"({"cond_type":8,"direction":1,"down_level":0.05,"down_price":"last_price",
             "hedge_flag":1,"initiator":7,"instrument_id":"rb2410","offset_flag":1,
             "order_type":0,"pos_type":2,"price":3500,"request_id":"RID","sched_time":0,
             "stop_type":3,"up_level":0.125,"up_price":"last_price","valid_time":0,
             "valid_type":0,"vol_total_original":3})"},
        {"open with a trailing take-profit and a difference stop-loss", qvEngine::OP_OPEN, "rb2410",
         [](SSubmitInfo& i) {
             i.StopLoss = Leg(0, 1, 30, {qvEngine::PK_CHASE, 2});
             i.TakeProfit = TrailingWin();
         },
         2001,
         R"({"cond_type":8,"direction":1,"down_level":30,"down_price":["ask_bid_price",2],
             "hedge_flag":1,"initiator":7,"instrument_id":"rb2410","offset_flag":1,
             "order_type":0,"pos_type":2,"price":3500,"request_id":"RID","sched_time":0,
             "stop_type":4,"up_level":[20,5,0],"up_price":["r_ask_bid_price",1],"valid_time":0,
             "valid_type":0,"vol_total_original":3})"},
        {"open with a trailing stop-loss", qvEngine::OP_OPEN, "rb2410",
         [](SSubmitInfo& i) {
             i.StopLoss = Leg(1, 0, 15, {qvEngine::PK_COUNTERPARTY, 0});
         },
         2001,
         R"({"cond_type":8,"direction":1,"down_level":15,"down_price":["ask_bid_price",1],
             "hedge_flag":1,"initiator":7,"instrument_id":"rb2410","offset_flag":1,
             "order_type":0,"pos_type":2,"price":3500,"request_id":"RID","sched_time":0,
             "stop_type":5,"valid_time":0,"valid_type":0,"vol_total_original":3})"},
        {"open with a stop price of unknown kind", qvEngine::OP_OPEN, "rb2410",
         [](SSubmitInfo& i) {
             i.TakeProfit = Leg(0, 1, 40, {9, 0});
         },
         2001,
         R"({"cond_type":8,"direction":1,"hedge_flag":1,"initiator":7,"instrument_id":"rb2410",
             "offset_flag":1,"order_type":0,"pos_type":2,"price":3500,"request_id":"RID",
             "sched_time":0,"stop_type":1,"up_level":40,"up_price":null,"valid_time":0,
             "valid_type":0,"vol_total_original":3})"},
        {"reverse", qvEngine::OP_REVERSE, "rb2410", nullptr, 3001,
         R"([7,[7,"rb2410",1,null,null,1,"RID",2]])"},
        {"clear", qvEngine::OP_CLEAR, "rb2410", nullptr, 3001,
         R"([4,[7,null,null,null,null,null,"RID",null]])"},
        {"cancel all", qvEngine::OP_CANCEL_ALL, "rb2410", nullptr, 3001,
         R"([5,[7,null,null,null,null,null,"RID",null]])"},
        {"cancel one order", qvEngine::OP_CANCEL, "rb2410",
         [](SSubmitInfo& i) { i.EntryOrderRef = "9007199254740993"; }, 2044,
         R"([7,"rb2410","9007199254740993"])"},
        {"drop both legs of a position", qvEngine::OP_OPEN, "rb2410",
         [](SSubmitInfo& i) {
             i.Kind = qvEngine::SK_STRATEGY;
             i.SubKind = 2;
             i.TakeProfit = TrailingWin();  // ignored: the legs are dropped
         },
         2203,
         R"({"cond_type":7,"direction":1,"down_level":false,"hedge_flag":1,"initiator":7,
             "instrument_id":"rb2410","pos_type":2,"up_level":false})"},
        {"drop the take-profit of an order", qvEngine::OP_OPEN, "rb2410",
         [](SSubmitInfo& i) {
             i.Kind = qvEngine::SK_STRATEGY;
             i.SubKind = 0;
             i.Id = "42";
         },
         2203,
         R"({"cond_type":8,"direction":1,"hedge_flag":1,"id":42,"initiator":7,
             "instrument_id":"rb2410","pos_type":2,"up_level":false})"},
        {"change to a triggered trailing take-profit", qvEngine::OP_OPEN, "rb2410",
         [](SSubmitInfo& i) {
             i.Kind = qvEngine::SK_STRATEGY;
             i.SubKind = 5;
             i.TakeProfit = TrailingWin(1);
         },
         2203,
         R"({"cond_type":7,"direction":1,"hedge_flag":1,"initiator":7,"instrument_id":"rb2410",
             "pos_type":2,"stop_type":4,"up_level":[20,5,1],"up_price":["r_ask_bid_price",1]})"},
        {"new conditional order by time", qvEngine::OP_OPEN, "rb2410",
         [](SSubmitInfo& i) {
             i.Kind = qvEngine::SK_CONDITION;
             i.SubKind = 0;
             i.TakeProfit = TrailingWin();
             i.Condition = Trigger(qvEngine::PF_BY_TIME, "");
         },
         2001,
         R"({"cond_order_type":1,"cond_type":8,"direction":1,"hedge_flag":1,"initiator":7,
             "instrument_id":"rb2410","offset_flag":1,"order_type":0,"pos_type":2,"price":3500,
             "request_id":"RID","scheduled_time":34200,"stop_type":4,"up_level":[20,5],
             "up_price":["r_ask_bid_price",1],"vol_total_original":3})"},
        {"change of a conditional close by price", qvEngine::OP_CLOSE, "rb2410",
         [](SSubmitInfo& i) {
             i.Kind = qvEngine::SK_CONDITION;
             i.SubKind = 1;
             i.IsLimit = 0;
             i.Condition = Trigger(qvEngine::PF_BY_PRICE, "77");
         },
         2203,
         R"({"cond_order_price":3450,"cond_order_stop":"L","cond_order_type":2,"cond_type":8,
             "direction":1,"down_level":false,"hedge_flag":1,"id":77,"initiator":7,
             "instrument_id":"rb2410","offset_flag":2,"order_type":6,"pos_type":2,
             "request_id":"RID","up_level":false,"vol_total_original":3})"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        sent_.clear();
        RefPtr<SSubmitInfo> info = Order(c.OffsetFlag, c.Instrument);
        if (c.Edit) {
            c.Edit(*info);
        }
        ASSERT_EQ(node_->SubmitOperate(info.get(), nullptr), CMD_RET_SENT);
        ASSERT_EQ(Sent().size(), 1u);
        const Json::Value& request = Sent()[0].Request;
        EXPECT_EQ(request[0].asInt(), c.Code);
        EXPECT_EQ(request[1].asString(), info->RequestId);
        std::string expected = c.Body;
        const size_t rid = expected.find("\"RID\"");
        if (rid != std::string::npos) {
            expected.replace(rid, 5, "\"" + info->RequestId + "\"");
        }
        Json::Value body;
        ASSERT_TRUE(qvEngine::JsonText::Parse(expected, &body));
        // Compared as text: members in name order and every value of its own JSON type.
        EXPECT_EQ(qvEngine::JsonText::Write(request[3]), qvEngine::JsonText::Write(body));
    }
}

// The request is written straight from the order as text. What goes on the wire is byte for byte
// what writing the request as a JSON document gives, converted to the wire coding: for every kind
// of operation, numbers above 32 bits, texts that need escapes and texts that are not ASCII.
TEST_F(RequestTest, TheWrittenRequestIsTheTextOfItsJsonDocument) {
    const int64_t kLarge = 5000000000;  // above 2^32
    const std::pair<const char*, Change> cases[] = {
        {"domestic limit open", nullptr},
        {"market open", [](SSubmitInfo& i) { i.IsLimit = 0; }},
        {"large price, a difference stop-loss at a limit price, a trailing take-profit",
         [&](SSubmitInfo& i) {
             i.Price = kLarge;
             i.VolTotalOriginal = 2147483647;
             i.StopLoss = Leg(0, 1, kLarge - 1, {qvEngine::PK_LIMIT, kLarge - 2});
             i.TakeProfit = TrailingWin();
         }},
        {"percent legs",
         [](SSubmitInfo& i) {
             i.StopLoss = Leg(0, 3, RateToBits(0.1 + 0.2), {qvEngine::PK_CHASE, 3});
             i.TakeProfit = Leg(0, 3, RateToBits(0.125), {qvEngine::PK_MARKET, 0});
         }},
        {"large trailing stop-loss",
         [&](SSubmitInfo& i) {
             i.StopLoss = Leg(1, 0, kLarge, {qvEngine::PK_COUNTERPARTY, 0});
         }},
        {"take-profit at a price of unknown kind",
         [](SSubmitInfo& i) {
             i.TakeProfit = Leg(0, 1, 40, {9, 0});
         }},
        {"foreign open referring to the largest order id",
         [](SSubmitInfo& i) {
             i.Pos.InstrumentId = "cl2412";
             i.EntryOrderRef = "9223372036854775807";
         }},
        {"close by a fill whose reference needs escapes and is not ASCII",
         [](SSubmitInfo& i) {
             i.OffsetFlag = qvEngine::OP_CLOSE;
             i.Pos = qvEngine::SPos("rb2410", qvEngine::TD_SELL, 1, qvEngine::AIM_HEDGE);
             i.EntryTradeRef = "成交\"88\"\\\t\x01";
         }},
        {"instrument named in Chinese", [](SSubmitInfo& i) { i.Pos.InstrumentId = "螺纹2410"; }},
        {"reverse",
         [](SSubmitInfo& i) {
             i.OffsetFlag = qvEngine::OP_REVERSE;
             i.Initiator = 2147483647;
         }},
        {"clear", [](SSubmitInfo& i) { i.OffsetFlag = qvEngine::OP_CLEAR; }},
        {"cancel all", [](SSubmitInfo& i) { i.OffsetFlag = qvEngine::OP_CANCEL_ALL; }},
        {"cancel one order",
         [](SSubmitInfo& i) {
             i.OffsetFlag = qvEngine::OP_CANCEL;
             i.Pos.InstrumentId = "螺纹2410";
             i.EntryOrderRef = "9007199254740993";
         }},
        {"drop both legs of a position",
         [](SSubmitInfo& i) {
             i.Kind = qvEngine::SK_STRATEGY;
             i.SubKind = 2;
         }},
        {"drop the take-profit of an order with a large id",
         [](SSubmitInfo& i) {
             i.Kind = qvEngine::SK_STRATEGY;
             i.SubKind = 0;
             i.Id = "9223372036854775807";
         }},
        {"change to a triggered trailing take-profit",
         [](SSubmitInfo& i) {
             i.Kind = qvEngine::SK_STRATEGY;
             i.SubKind = 5;
             i.TakeProfit = TrailingWin(1);
         }},
        {"new conditional order by time",
         [](SSubmitInfo& i) {
             i.Kind = qvEngine::SK_CONDITION;
             i.SubKind = 0;
             i.StopLoss = Leg(0, 1, 30, {qvEngine::PK_SAME_SIDE_CHASE, 2});
             i.TakeProfit = TrailingWin();
             i.Condition = Trigger(qvEngine::PF_BY_TIME, "");
         }},
        {"change of a conditional close by a large price",
         [&](SSubmitInfo& i) {
             i.OffsetFlag = qvEngine::OP_CLOSE;
             i.Kind = qvEngine::SK_CONDITION;
             i.SubKind = 1;
             i.IsLimit = 0;
             i.Condition = Trigger(qvEngine::PF_BY_PRICE, "4294967297");
             i.Condition->CondOrderPrice = kLarge;
         }},
    };
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        sent_.clear();
        RefPtr<SSubmitInfo> info = Order(qvEngine::OP_OPEN);
        if (change) {
            change(*info);
        }
        ASSERT_EQ(node_->SubmitOperate(info.get(), nullptr), CMD_RET_SENT);
        ASSERT_EQ(Sent().size(), 1u);
        // The request as a document, as it was built before it was written straight as text.
        SSubmitRequest built;
        ASSERT_TRUE(BuildSubmitRequest(*info, Json::Value(info->RequestId), built));
        Json::Value header(Json::arrayValue);
        header.append(kInvestorId);
        header.append(kSessionId);
        header.append(kSessionKey);
        Json::Value document(Json::arrayValue);
        document.append(built.Code);
        document.append(info->RequestId);
        document.append(header);
        document.append(built.Body);
        std::string wire;
        ASSERT_TRUE(hostLib::CCodingConv::FromUTF8(hostLib::WireEncoding(),
                                                   qvEngine::JsonText::Write(document), wire));
        EXPECT_EQ(Sent()[0].Wire, wire);
        // The command log has the order's line, under its request id, by the time it is sent.
        std::string debug = info->GetDebugString();
        debug.back() = ' ';  // the log keeps a line's inner line end as a blank
        EXPECT_EQ(LastSubmitLogLine(), "[" + info->RequestId + "] " + debug);
        if (info->Pos.InstrumentId == "螺纹2410") {
            EXPECT_NE(wire.find("\xC2\xDD\xCE\xC6"), std::string::npos);  // the name in GBK
        }
    }
}

TEST_F(RequestTest, AStopLossByDifferenceUnderAStoredTrailingTakeProfitIsSentAsThatPair) {
    const PositionLegsKey key{qvEngine::SPos("rb2410", qvEngine::TD_BUY), "42"};
    SetUserWinlossStrategies(TrailingWin(), nullptr, 7, key);
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "trailing take-profit kept" : "no legs kept");
        if (!stored) {
            SetUserWinlossStrategies(nullptr, nullptr, 7, key);
        }
        sent_.clear();
        RefPtr<SSubmitInfo> info = Order(qvEngine::OP_OPEN);
        info->Kind = qvEngine::SK_STRATEGY;
        info->SubKind = 5;
        info->Id = "42";
        info->StopLoss = Leg(0, 1, 30, {qvEngine::PK_MARKET, 0});
        ASSERT_EQ(node_->SubmitOperate(info.get(), nullptr), CMD_RET_SENT);
        ASSERT_EQ(Sent().size(), 1u);
        EXPECT_EQ(Sent()[0].Request[3]["stop_type"].asInt(), stored ? 4 : 1);
        EXPECT_EQ(Sent()[0].Request[3]["down_level"].asInt(), 30);
    }
}

TEST_F(RequestTest, EditsAndConditionalOrdersWithoutWhatTheyNeedSendNothing) {
    const std::pair<const char*, Change> cases[] = {
        {"edit with no legs to change",
         [](SSubmitInfo& i) {
             i.Kind = qvEngine::SK_STRATEGY;
             i.SubKind = 5;
         }},
        {"edit of an order whose id is no number",
         [](SSubmitInfo& i) {
             i.Kind = qvEngine::SK_STRATEGY;
             i.SubKind = 0;
             i.Id = "x42";
         }},
        {"conditional order without a trigger",
         [](SSubmitInfo& i) {
             i.Kind = qvEngine::SK_CONDITION;
             i.SubKind = 0;
         }},
        {"change of a conditional order without its id",
         [](SSubmitInfo& i) {
             i.Kind = qvEngine::SK_CONDITION;
             i.SubKind = 1;
             i.Condition = Trigger(qvEngine::PF_BY_TIME, "");
         }},
    };
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        RefPtr<SSubmitInfo> info = Order(qvEngine::OP_OPEN);
        change(*info);
        EXPECT_EQ(node_->SubmitOperate(info.get(), nullptr), CMD_RET_DISCONNECTED);
        EXPECT_TRUE(Sent().empty());
        EXPECT_EQ(manager_->PendingCount(), 0u);
    }
}

TEST_F(RequestTest, OnlyPairsOfLegsTheRequestCanCarryAreSent) {
    struct SCase {
        const char* Name;
        RefPtr<WinlossStrategy> TakeProfit;
        RefPtr<WinlossStrategy> StopLoss;
        bool Sent;
    };
    const qvEngine::SExePrice market;
    const SCase cases[] = {
        {"fixed legs of one type", Leg(0, 1, 40, market), Leg(0, 1, 30, market), true},
        {"trailing take-profit, difference stop-loss", TrailingWin(), Leg(0, 1, 30, market), true},
        {"fixed legs of two types", Leg(0, 2, 3600, market), Leg(0, 1, 30, market), false},
        {"trailing take-profit, price stop-loss", TrailingWin(), Leg(0, 2, 3400, market), false},
        {"fixed take-profit, trailing stop-loss", Leg(0, 1, 40, market), Leg(1, 0, 15, market),
         false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const int kind : {qvEngine::SK_ORDER, qvEngine::SK_CONDITION, qvEngine::SK_STRATEGY}) {
            SCOPED_TRACE(kind);
            sent_.clear();
            sync_.got.clear();
            RefPtr<SSubmitInfo> info = Order(qvEngine::OP_OPEN);
            info->Kind = kind;
            info->SubKind = kind == qvEngine::SK_STRATEGY ? 5 : 0;
            info->Condition = Trigger(qvEngine::PF_BY_TIME, "");
            info->TakeProfit = c.TakeProfit;
            info->StopLoss = c.StopLoss;
            TextRecorder observer;
            EXPECT_EQ(node_->SubmitOperate(info.get(), &observer),
                      c.Sent ? CMD_RET_SENT : CMD_RET_REFUSED);
            EXPECT_EQ(Sent().size(), c.Sent ? 1u : 0u);
            EXPECT_EQ(observer.got.size(), c.Sent ? 0u : 1u);
            EXPECT_EQ(sync_.got.empty(), !c.Sent);
        }
    }
    // A close order carries no legs: whatever it holds, it is sent.
    RefPtr<SSubmitInfo> close = Order(qvEngine::OP_CLOSE);
    close->TakeProfit = Leg(0, 2, 3600, market);
    close->StopLoss = Leg(1, 0, 15, market);
    sent_.clear();
    EXPECT_EQ(node_->SubmitOperate(close.get(), nullptr), CMD_RET_SENT);
}

TEST(OrderIdTest, OnlyAWholeDecimalTextWithin64BitsIsAnId) {
    const std::pair<const char*, bool> cases[] = {
        {"9223372036854775807", true},
        {"-12", true},
        {"0", true},
        {"9223372036854775808", false},
        {"", false},
        {" 12", false},
        {"12 ", false},
        {"+12", false},
        {"12abc", false},
        {"0x1F", false},
    };
    for (const auto& [text, ok] : cases) {
        SCOPED_TRACE(text);
        int64_t id = 99;
        EXPECT_EQ(ParseOrderId(text, id), ok);
        if (!ok) {
            EXPECT_EQ(id, 99);
        }
    }
    int64_t id = 0;
    ASSERT_TRUE(ParseOrderId("9223372036854775807", id));
    EXPECT_EQ(id, INT64_MAX);
}

}  // namespace
}  // namespace qvtrader::test
