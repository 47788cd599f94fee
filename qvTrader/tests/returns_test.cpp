// Order and trade returns applied to a user's stores: the scenario tables end to end through the
// processor, and the returns that must change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ReturnFixture.h"
#include "qvEngine/Log.h"
#include "qvEngine/records/TradeTexts.h"
#include "returns/OrderLogLine.h"
#include "returns/ReturnFields.h"

namespace qvtrader::test {
namespace {

using qvEngine::SPos;

constexpr int kUser = 880001;  // the fixture's logged-in investor

// A return of user kUser on instrument with the given extra members (a JSON object's inside).
std::string Rtn(const std::string& members) {
    return R"({"initiator":880001,"hedge_flag":1,"pos_type":2,"timestamp":1700000000,)" + members +
           "}";
}

class ReturnsTest : public ReturnFixture {
protected:
    const qvEngine::SPositionInfo* Position(const SPos& key) {
        return node_->FindPositionInfo(kUser, key);
    }
};

// Open 5, fill 3, close 2 of the named lot, cancel the rest: the stores at every step.
TEST_F(ReturnsTest, DomesticOpenFillCloseCancel) {
    const SPos longToday("rb2410", 1, 0, 1);
    const std::string open =
        R"("request_id":"R1","id":101,"offset_flag":1,"instrument_id":"rb2410","direction":1,)"
        R"("price":3500,"vol_total_original":5,)";
    Push(3003, Rtn(open + R"("order_status":1,"vol_traded":0)"));
    Push(3003, Rtn(open + R"("order_status":2,"vol_traded":0)"));
    qvEngine::SSubmitInfo* order = node_->FindSubmitInfo(kUser, "R1");
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->OrderStatus, 2);
    EXPECT_EQ(order->VolRemain, 5);
    EXPECT_EQ(order->Id, "101");

    Push(3000, Rtn(R"("request_id":"R1","order_id":101,"offset_flag":1,"instrument_id":"rb2410",)"
                   R"("direction":1,"price":3500,"vol_total_original":5,"vol_traded":3,)"
                   R"("order_status":4,"contract_no":"C1","margin":3000,"commission":30,)"
                   R"("initiator_id":5)"));
    ASSERT_NE(Position(longToday), nullptr);
    EXPECT_EQ(Position(longToday)->Volume(), 3u);
    EXPECT_EQ(order->VolRemain, 2);
    EXPECT_EQ(order->OrderStatus, 4);

    const std::string close =
        R"("request_id":"R2","id":102,"offset_flag":2,"instrument_id":"rb2410","direction":1,)"
        R"("price":3520,"vol_total_original":2,"entry_contracts":[["C1",2]],)";
    Push(3003, Rtn(close + R"("order_status":1,"vol_traded":0)"));
    Push(3003, Rtn(close + R"("order_status":2,"vol_traded":0)"));  // frozen once only
    EXPECT_EQ(Position(longToday)->FrozenVolume, 2);
    EXPECT_EQ(Position(longToday)->Details[0].FrozenVolume, 2);

    Push(3000, Rtn(R"("request_id":"R2","order_id":102,"offset_flag":2,"instrument_id":"rb2410",)"
                   R"("direction":1,"price":3520,"vol_total_original":2,"vol_traded":2,)"
                   R"("order_status":5,"contract_no":"C2","commission":20,)"
                   R"("entry_contracts":[["C1",2]])"));
    Push(3003, Rtn(open + R"("order_status":6,"vol_traded":3)"));

    // Positions, lots, fills and orders afterwards, by hand.
    const qvEngine::SPositionInfo* position = Position(longToday);
    ASSERT_NE(position, nullptr);
    ASSERT_EQ(position->Details.size(), 1u);
    const auto& lot = position->Details[0];
    EXPECT_EQ(lot.ContractNo, "C1");
    EXPECT_EQ(lot.Volume, 1u);
    EXPECT_EQ(lot.FrozenVolume, 0);
    EXPECT_EQ(lot.Margin, 1000);
    EXPECT_EQ(lot.Commission, 10);
    EXPECT_EQ(lot.OrderId, "101");
    EXPECT_EQ(lot.InitiatorId, 5);
    EXPECT_EQ(position->FrozenVolume, 0);
    EXPECT_EQ(node_->GetSubmitInfos(kUser).GetCount(), 0);
    const qvEngine::TradedInfos& fills = node_->GetTradedInfos(kUser);
    ASSERT_EQ(fills.GetCount(), 2);
    struct Fill {
        const char* contract;
        int type, volume;
        int64_t price, margin, commission, win;
    };
    const Fill expected[] = {{"C1", 1, 3, 3500, 3000, 30, 0},
                             {"C2", 2, 2, 3520, 2000, 20, 40000}};  // 20 x 10 x 100 x 2 cents
    for (int i = 0; i < 2; ++i) {
        const qvEngine::STradedInfo& fill = *fills.GetAt(i);
        EXPECT_EQ(fill.ContractNo, expected[i].contract);
        EXPECT_EQ(fill.Type, expected[i].type);
        EXPECT_EQ(fill.Volume, expected[i].volume);
        EXPECT_EQ(fill.Price, expected[i].price);
        EXPECT_EQ(fill.Margin, expected[i].margin);
        EXPECT_EQ(fill.Commission, expected[i].commission);
        EXPECT_EQ(fill.WinByExit, expected[i].win);
        EXPECT_EQ(fill.Pos, longToday);
        EXPECT_EQ(fill.TradeTimeMs, 1700000000LL * 1000000);
    }
}

// A buy of 5 on an exchange that nets, against 3 short lots: those close, 2 long lots open.
TEST_F(ReturnsTest, ForeignBuyAgainstShortLots) {
    for (const char* contract : {"S1", "S2", "S3"}) {
        Push(3000, Rtn(std::string(R"("request_id":"Q)") + contract +
                       R"(","order_id":1,"offset_flag":1,"instrument_id":"cl2412",)"
                       R"("direction":0,"price":7000,"vol_total_original":1,"vol_traded":1,)"
                       R"("order_status":5,"margin":500,"commission":7,"contract_no":")" +
                       contract + "\""));
    }
    ASSERT_NE(Position(SPos("cl2412", 0)), nullptr);
    ASSERT_EQ(Position(SPos("cl2412", 0))->Volume(), 3u);
    Push(3000, Rtn(R"("request_id":"B1","order_id":9,"offset_flag":1,"instrument_id":"cl2412",)"
                   R"("direction":1,"price":6990,"vol_total_original":5,"vol_traded":5,)"
                   R"("order_status":5,"contract_no":"B1C","margin":1001,"commission":11,)"
                   R"("entry_contracts":[["S1",1],["S2",1],["S3",1]])"));
    EXPECT_EQ(Position(SPos("cl2412", 0)), nullptr);  // emptied and removed
    const qvEngine::SPositionInfo* longs = Position(SPos("cl2412", 1));
    ASSERT_NE(longs, nullptr);
    ASSERT_EQ(longs->Details.size(), 1u);
    EXPECT_EQ(longs->Details[0].Volume, 2u);
    EXPECT_EQ(longs->Details[0].Margin, 400);    // 1001 x 2 / 5 = 400.4
    EXPECT_EQ(longs->Details[0].Commission, 4);  // 11 x 2 / 5 = 4.4
    const qvEngine::STradedInfo* fill = node_->GetTradedInfos(kUser).Find("B1C");
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->Commission, 11);  // the return's own amounts, kept exactly
    EXPECT_EQ(fill->Margin, 1001);
    EXPECT_EQ(fill->WinByExit, 3 * 10000);  // (7000 - 6990) x 1000 at 2 decimals, a lot
}

// Returns that must leave the stores as they were.
TEST_F(ReturnsTest, RepeatedOutOfOrderAndMalformedReturnsChangeNothingTheyShouldNot) {
    const std::string fill =
        R"("request_id":"R1","order_id":101,"offset_flag":1,"instrument_id":"rb2410",)"
        R"("direction":1,"price":3500,"vol_total_original":5,"vol_traded":2,"order_status":4,)"
        R"("contract_no":"C1","margin":2000)";
    // A fill before its order: the position opens, no order appears.
    Push(3000, Rtn(fill));
    EXPECT_EQ(node_->GetSubmitInfos(kUser).GetCount(), 0);
    ASSERT_NE(Position(SPos("rb2410", 1, 0, 1)), nullptr);
    // The same contract again: nothing at all.
    rtns_.syncs.clear();
    Push(3000, Rtn(fill));
    EXPECT_EQ(Position(SPos("rb2410", 1, 0, 1))->Volume(), 2u);
    EXPECT_EQ(node_->GetTradedInfos(kUser).GetCount(), 1);
    EXPECT_TRUE(rtns_.syncs.empty());

    const char* malformed[] = {
        R"({"initiator":"880001","order_status":1,"offset_flag":1,"request_id":"X","id":1,
            "vol_traded":0,"vol_total_original":1})",                      // text user
        R"({"order_status":1,"offset_flag":1,"request_id":"X","id":1,"vol_traded":0,
            "vol_total_original":1})",                                     // no user
        R"({"initiator":880001,"offset_flag":1,"request_id":"X","id":1,"vol_traded":0,
            "vol_total_original":1})",                                     // no state
        R"({"initiator":880001,"order_status":4,"offset_flag":1,"request_id":"X",
            "order_id":1,"instrument_id":"rb2410","direction":1,"hedge_flag":1,"pos_type":2,
            "contract_no":"C9","vol_traded":-3,"vol_total_original":1})",  // negative
        R"([1,2,3])",
    };
    for (const char* body : malformed) {
        SCOPED_TRACE(body);
        Push(body == malformed[4] ? 3000 : 3003, body);
        EXPECT_EQ(node_->GetSubmitInfos(kUser).GetCount(), 0);
        EXPECT_EQ(node_->GetTradedInfos(kUser).GetCount(), 1);
    }
    // Lots not given read as 0: the return is applied.
    Push(3003, R"({"initiator":880001,"order_status":1,"offset_flag":1,"request_id":"X","id":1,
            "instrument_id":"rb2410","direction":1,"hedge_flag":1,"pos_type":2,
            "vol_total_original":1})");
    ASSERT_NE(node_->FindSubmitInfo(kUser, "X"), nullptr);
    EXPECT_EQ(node_->FindSubmitInfo(kUser, "X")->VolRemain, 1);
}

// The gateway may push any number of returns that cannot be used: their lines are limited by kind,
// so a flood writes a few lines and a count of the rest, not a line each.
TEST_F(ReturnsTest, AFloodOfUnusableReturnsWritesAFewLines) {
    constexpr int kReturns = 300;
    // Lines of this kind that an earlier test wrote count against the limit until their second is
    // over: it ends first, so the flood's own first lines are written.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const std::string line = "ERROR:[Trader ] [回报3003无法使用, 已丢弃: ";
    const auto count = [&line] {
        std::ifstream in(qvEngine::CLog::instance()->Path());
        int lines = 0;
        for (std::string text; std::getline(in, text);) {
            lines += text.find(line) != std::string::npos ? 1 : 0;
        }
        return lines;
    };
    const int before = count();
    for (int i = 0; i < kReturns; ++i) {
        Push(3003, R"({"order_status":1,"offset_flag":1,"request_id":"X","id":1})");
    }
    EXPECT_EQ(node_->GetSubmitInfos(kUser).GetCount(), 0);
    const int written = count() - before;
    EXPECT_GE(written, 1);
    EXPECT_LT(written, kReturns / 10);
}

TEST_F(ReturnsTest, RefusalsReachTheReturnObservers) {
    struct Case {
        int code;
        const char* members;
        const char* text;  // null: nobody is told
    };
    const Case cases[] = {
        {3003, R"("request_id":"R","id":1,"order_status":1,"vol_traded":0,"vol_total_original":1)",
         "无法处理的报单回报!\n\n 回报的操作未知。"},
        {3003,
         R"("offset_flag":1,"order_status":1,"vol_traded":0,"vol_total_original":1,)"
         R"("instrument_id":"rb2410","direction":1)",
         "无法处理的报单回报!\n\n 缺少Request_id 缺少报单ID信息"},
        {3000,
         R"("offset_flag":2,"request_id":"R","order_status":4,"vol_traded":1,)"
         R"("vol_total_original":1,"instrument_id":"rb2410","direction":1)",
         "无法处理的报单回报!\n\n 却少成交单号 却少被平合同信息"},
        {3003,
         R"("offset_flag":1,"request_id":"R","id":1,"order_status":33,"vol_traded":0,)"
         R"("vol_total_original":1,"instrument_id":"rb2410","direction":1)",
         "无法处理的报单回报!\n\n 回报状态未知"},
        {3003,
         R"("offset_flag":4,"request_id":"R","order_status":1,"vol_traded":0,)"
         R"("vol_total_original":1)",
         nullptr},
        {3003, R"("offset_flag":1,"order_status":14,"reason":"价格越界","cond_type":8)",
         "更新策略出错, 原因:\n\n价格越界"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members);
        rtns_.returns.clear();
        Push(c.code, Rtn(c.members));
        if (c.text == nullptr) {
            EXPECT_TRUE(rtns_.returns.empty());
        } else {
            ASSERT_EQ(rtns_.returns.size(), 1u);
            EXPECT_EQ(rtns_.returns[0]->Failed, 1);
            EXPECT_EQ(rtns_.returns[0]->Text, c.text);
        }
    }
    EXPECT_EQ(node_->GetSubmitInfos(kUser).GetCount(), 0);
}

TEST_F(ReturnsTest, AFillLargerThanTheRestRemovesTheOrder) {
    Push(3003, Rtn(R"("request_id":"R1","id":1,"offset_flag":1,"instrument_id":"rb2410",)"
                   R"("direction":1,"vol_total_original":2,"vol_traded":0,"order_status":2)"));
    Push(3000, Rtn(R"("request_id":"R1","order_id":1,"offset_flag":1,"instrument_id":"rb2410",)"
                   R"("direction":1,"vol_total_original":2,"vol_traded":3,"order_status":5,)"
                   R"("contract_no":"C1")"));
    EXPECT_EQ(node_->FindSubmitInfo(kUser, "R1"), nullptr);
}

TEST_F(ReturnsTest, AccountActionsLegsAndConditionalOrders) {
    Push(3003, Rtn(R"("request_id":"A1","offset_flag":4,"order_status":8,"vol_traded":0,)"
                   R"("vol_total_original":0,"instrument_id":"rb2410","direction":1)"));
    ASSERT_NE(node_->FindSubmitInfo(kUser, "A1"), nullptr);
    EXPECT_EQ(node_->FindSubmitInfo(kUser, "A1")->Kind, qvEngine::SK_ACTION);
    Push(3003, Rtn(R"("request_id":"A1","offset_flag":4,"order_status":9,"vol_traded":0,)"
                   R"("vol_total_original":0)"));
    EXPECT_EQ(node_->FindSubmitInfo(kUser, "A1"), nullptr);

    // Legs of a position: set, then dropped.
    const std::string legs =
        R"("request_id":"L1","cond_type":7,"stop_type":4,"up_level":[1200,300,1],"down_level":50,)"
        R"("up_price":["ask_bid_price",2],"instrument_id":"rb2410","direction":1,)"
        R"("vol_traded":0,"vol_total_original":1,)";
    Push(3003, Rtn(legs + R"("order_status":2)"));
    qvEngine::RefPtr<WinlossStrategy> tp, sl;
    node_->FindWinlossStrategies(kUser, PositionLegsKey{SPos("rb2410", 1, 0, 1), ""}, tp, sl);
    ASSERT_TRUE(tp && sl);
    EXPECT_EQ(tp->Type, 1);
    EXPECT_EQ(tp->Mode, 1200);
    EXPECT_EQ(tp->Value, 300);
    EXPECT_EQ(tp->Triggered, 1);
    EXPECT_EQ(tp->PriceSource.Kind, qvEngine::PK_CHASE);
    EXPECT_EQ(sl->Mode, 1);
    EXPECT_EQ(sl->Value, 50);
    Push(3003, Rtn(legs + R"("order_status":6)"));
    node_->FindWinlossStrategies(kUser, PositionLegsKey{SPos("rb2410", 1, 0, 1), ""}, tp, sl);
    EXPECT_FALSE(tp || sl);

    // A conditional order by price waits, then leaves.
    const std::string cond =
        R"("request_id":"P1","id":5,"offset_flag":2,"cond_order_type":2,"cond_order_stop":"L",)"
        R"("cond_order_price":3400,"instrument_id":"rb2410","direction":1,"price":3390,)"
        R"("vol_traded":0,"vol_total_original":3,)";
    Push(3003, Rtn(cond + R"("order_status":2)"));
    const qvEngine::Prefill* prefill = node_->FindPrefill(kUser, "P1");
    ASSERT_NE(prefill, nullptr);
    EXPECT_EQ(prefill->CondOrderType, qvEngine::PF_BY_PRICE);
    EXPECT_EQ(prefill->StopBelow, 1);
    EXPECT_EQ(prefill->CondOrderPrice, 3400);
    EXPECT_EQ(prefill->OffsetFlag, 2);
    EXPECT_EQ(prefill->IsSell, 1);
    EXPECT_EQ(prefill->Volume, 3);
    EXPECT_EQ(prefill->Price.Kind, qvEngine::PK_LIMIT);
    EXPECT_EQ(prefill->Price.Value, 3390);
    Push(3003, Rtn(cond + R"("order_status":6)"));
    EXPECT_EQ(node_->FindPrefill(kUser, "P1"), nullptr);
}

TEST(OrderLogLineTest, PiecesInOrder) {
    Json::Value body;
    ASSERT_TRUE(qvEngine::JsonText::Parse(
        R"({"request_id":["R9"],"id":77,"offset_flag":2,"order_status":2,"reason":"ok",
            "instrument_id":"rb2410","direction":0,"hedge_flag":3,"pos_type":1,"price":3500,
            "vol_total_original":5,"vol_traded":1,"cond_type":8,"stop_type":3,"up_level":0.05,
            "cond_order_type":2,"cond_order_stop":"U","cond_order_price":3600,
            "public_ip":"1.2.3.4","mac":"m","hdsn":"h"})",
        &body));
    EXPECT_EQ(OrderLogLine(3003, body),
              "[单号:R9, id:77] [平仓(2) " + qvEngine::OrderStatusName(2) +
                  "(2) 原因:ok rb2410 空 套保 昨 手数:5-1 价格:3500] 止盈:[百分比:0.05%] "
                  "条件单:[当价格高于:3600 时触发] [Public_ip:1.2.3.4, MAC:m, HDSN:h]");
    ASSERT_TRUE(qvEngine::JsonText::Parse(R"({"order_id":3,"order_status":5})", &body));
    EXPECT_EQ(OrderLogLine(3000, body),
              "[单号:, order_id:3] [   " + qvEngine::OrderStatusName(5) + "(5)]");
}

// The one pass over a return's members finds every known key, beside unknown ones before,
// between and after them, and names that start with another's ("id", "initiator_id").
TEST(ReturnFieldsTest, EveryKnownMemberIsFoundAmongOthers) {
    struct Case {
        const char* text;
        std::vector<std::pair<EReturnKey, int>> present;  // key, its integer value
    };
    const Case cases[] = {
        {R"({"a":1,"commission":2,"id":3,"id_x":4,"initiator":5,"initiator_id":6,"zz":7})",
         {{EReturnKey::kCommission, 2},
          {EReturnKey::kId, 3},
          {EReturnKey::kInitiator, 5},
          {EReturnKey::kInitiatorId, 6}}},
        {R"({"order_source_initiator":1,"order_sourcf":2,"order_status":3,"vol_traded":4})",
         {{EReturnKey::kOrderSourceInitiator, 1},
          {EReturnKey::kOrderStatus, 3},
          {EReturnKey::kVolTraded, 4}}},
        {R"({"created_at":1,"down_price":2,"up_price":3,"vol_total_original":4,"zzz":5})",
         {{EReturnKey::kDownPrice, 2},
          {EReturnKey::kUpPrice, 3},
          {EReturnKey::kVolTotalOriginal, 4}}},
        {R"({"":1,"Commission":2,"order":3,"order_id":4})", {{EReturnKey::kOrderId, 4}}},
        {R"([1,2])", {}},
        {R"("commission")", {}},
    };
    for (const Case& c : cases) {
        Json::Value body;
        ASSERT_TRUE(qvEngine::JsonText::Parse(c.text, &body)) << c.text;
        const CReturnFields fields(body);
        for (size_t k = 0; k < static_cast<size_t>(EReturnKey::kCount); ++k) {
            const auto key = static_cast<EReturnKey>(k);
            const auto expected = std::find_if(c.present.begin(), c.present.end(),
                                               [&](const auto& p) { return p.first == key; });
            if (expected == c.present.end()) {
                EXPECT_FALSE(fields.Has(key)) << c.text << " key " << k;
                EXPECT_TRUE(fields[key].isNull()) << c.text << " key " << k;
            } else {
                EXPECT_TRUE(fields.Has(key)) << c.text << " key " << k;
                EXPECT_EQ(fields[key].asInt(), expected->second) << c.text << " key " << k;
            }
        }
    }
}

}  // namespace
}  // namespace qvtrader::test
