// The order and fill queries: current orders with their legs and conditional orders, orders of
// past days with their display texts, fills, the batches and the peak query of trailing legs.
#include <gtest/gtest.h>

#include "ReturnFixture.h"
#include "queries/OrderBatches.h"
#include "queries/OrderQueryCmds.h"

namespace qvtrader::test {
namespace {

using qvEngine::RefPtr;
using qvEngine::SPos;

class OrderQueryTest : public ReturnFixture {};

TEST_F(OrderQueryTest, CurrentOrdersLegsAndConditionalOrders) {
    ASSERT_EQ(node_->QuerySubmits(7, &results_), CMD_RET_SENT);
    const SSent& sent = Sent().back();
    EXPECT_EQ(sent.MsgType, 105);
    EXPECT_EQ(qvEngine::JsonText::Write(sent.Request[3]), R"([{"uid":7},{}])");
    AnswerLast(10003, R"([
        {"request_id":"R1","id":11,"order_status":6,"offset_flag":1,"instrument_id":"rb2410",
         "direction":1,"hedge_flag":1,"pos_type":2,"cond_type":8,"stop_type":2,"down_level":3400,
         "up_level":3600,"up_price":3601},
        {"request_id":"R2","order_status":2,"offset_flag":1,"instrument_id":"rb2410",
         "vol_total_original":5,"vol_traded":2,"price":3500,"order_type":6},
        {"request_id":"R3","id":33,"order_status":2,"cond_type":7,"instrument_id":"cl2412",
         "direction":0,"stop_type":5,"down_level":20}])");
    AnswerLast(10000, R"([
        {"request_id":"R2","order_status":4,"offset_flag":1,"instrument_id":"cl2412",
         "vol_total_original":5,"vol_traded":3},
        {"request_id":"P1","order_status":1,"cond_order_type":1,"scheduled_time":3600},
        {"request_id":"P2","id":3,"order_status":2,"cond_order_type":2,"cond_order_stop":"U",
         "cond_order_price":3700,"instrument_id":"rb2410","offset_flag":1,"direction":1,
         "price":3705,"vol_total_original":2,"cond_type":8,"stop_type":1,"up_level":10,
         "hedge_flag":1,"pos_type":2},
        {"request_id":"R4","order_status":8,"offset_flag":4}])");
    ASSERT_EQ(results_.got.size(), 1u);
    auto* result = results_.Last<SubmitParam>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Code, 2013);
    ASSERT_EQ(result->Submits.GetCount(), 2);
    const qvEngine::SSubmitInfo* r2 = result->Submits.Find("R2");
    ASSERT_NE(r2, nullptr);  // the later object replaced the earlier
    EXPECT_EQ(r2->VolRemain, 2);
    EXPECT_EQ(r2->Pos.Aim, 1);  // foreign without hedge flag
    EXPECT_EQ(result->Submits.Find("R4")->Kind, qvEngine::SK_ACTION);
    ASSERT_EQ(result->Strategies.size(), 2u);
    EXPECT_EQ(result->Strategies.front().Key.OrderId, "11");  // cond_type 8
    EXPECT_EQ(result->Strategies.front().TakeProfit->PriceSource.Value, 3601);
    EXPECT_EQ(result->Strategies.back().Key.OrderId, "");  // cond_type 7: the position's legs
    EXPECT_EQ(result->Strategies.back().StopLoss->Type, 1);
    ASSERT_EQ(result->Prefills.size(), 1u);
    const qvEngine::Prefill& prefill = result->Prefills.front();
    EXPECT_EQ(prefill.RequestId, "P2");
    EXPECT_EQ(prefill.CondOrderPrice, 3700);
    EXPECT_EQ(prefill.StopBelow, 0);
    EXPECT_EQ(prefill.StopType, 1);
    EXPECT_EQ(prefill.TakeProfitLeg.Present, 1);
    EXPECT_EQ(prefill.Price.Value, 3705);
}

TEST_F(OrderQueryTest, PastOrdersKeepRepeatsAndTheirTexts) {
    node_->QueryHistorySubmits(7, 20240101, 20240105, &results_);
    EXPECT_EQ(qvEngine::JsonText::Write(Sent().back().Request[3]),
              R"([{"trading_day":[20240101,20240105],"uid":7},{}])");
    AnswerLast(10000, R"([
        {"request_id":"R1","order_status":5,"offset_flag":1,"instrument_id":"rb2410",
         "dec_in_price":2,"cond_type":8,"stop_type":4,"up_level":[1200,300],
         "down_price":["ask_bid_price",2],"direction":1,"hedge_flag":3,"pos_type":2},
        {"request_id":"R1","order_status":6,"offset_flag":2,"cond_order_type":1,
         "scheduled_time":3661}])");
    auto* result = results_.Last<SubmitParam>();
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->Submits.GetCount(), 2);
    const auto& texts = result->Submits.GetAt(0)->HistoryTexts;
    EXPECT_EQ(texts[13], " 跟踪止盈:[12.00,3.00]");
    EXPECT_EQ(texts[14], " 价差: 执行价:追价2\n档");
    EXPECT_EQ(texts[11], " 合约:rb2410 方向:多 投机/套保:套保 今/昨:今");
    EXPECT_EQ(texts[9], "\"R1\"\n");
    EXPECT_EQ(result->Submits.GetAt(0)->Pos.Aim, 3);
    EXPECT_EQ(result->Submits.GetAt(1)->Kind, qvEngine::SK_CONDITION);
    EXPECT_EQ(result->Submits.GetAt(1)->HistoryTexts[15], "当时间到达:01:01:01时执行");
}

TEST_F(OrderQueryTest, FillsCurrentAndPast) {
    node_->QueryTraded(7, &results_);
    AnswerLast(10000, R"([{"contract_no":"C1","trade_time":1700000000,"pos_type":0,"price":10,
        "margin":2.5,"type":1,"volume":2,"instrument_id":"cl2412","direction":1,"vorh":1},
        {"contract_no":"C1","trade_time":5,"trade_time_ms":7}])");
    auto* current = results_.Last<TradedParam>();
    ASSERT_NE(current, nullptr);
    ASSERT_EQ(current->Trades.GetCount(), 1);  // the same contract replaced
    EXPECT_EQ(current->Trades.GetAt(0)->TradeTimeMs, 7);
    node_->QueryHistoryTraded(7, 1, 2, &results_);
    AnswerLast(10000, R"([{"contract_no":"C1","trade_time":1700000000,"pos_type":0,"margin":2.5},
        {"contract_no":"C1","pos_type":1}])");
    auto* past = results_.Last<TradedParam>();
    ASSERT_EQ(past->Trades.GetCount(), 2);
    const qvEngine::STradedInfo& fill = *past->Trades.GetAt(0);
    EXPECT_EQ(fill.TradeTimeMs, 1700000000000000);
    EXPECT_EQ(fill.Pos.Yesterday, 0);  // a today fill among the fills of days
    EXPECT_EQ(fill.Margin, 3);
    EXPECT_EQ(past->Trades.GetAt(1)->Pos.Yesterday, 1);
}

// A page, then a refusal or a status nobody knows: the result is an error without the page's
// records, for the current and the past queries alike.
TEST_F(OrderQueryTest, RefusedQueriesHaveNoRecords) {
    const std::string order =
        R"([{"request_id":"R1","order_status":2,"cond_type":8,"stop_type":2,"down_level":3400,)"
        R"("instrument_id":"rb2410","direction":1},)"
        R"({"request_id":"P1","order_status":2,"cond_order_type":1,"instrument_id":"rb2410"}])";
    const std::string fill = R"([{"contract_no":"C1","volume":1,"instrument_id":"rb2410"}])";
    struct Case {
        const char* name;
        std::function<void()> send;
        const std::string& page;
        int status;
        const char* text;
    };
    const Case cases[] = {
        {"current orders", [&] { node_->QuerySubmits(7, &results_); }, order, 10001, "忙"},
        {"past orders", [&] { node_->QueryHistorySubmits(7, 1, 2, &results_); }, order, 12345,
         kUnknownStatusText},
        {"current fills", [&] { node_->QueryTraded(7, &results_); }, fill, 12345,
         kUnknownStatusText},
        {"past fills", [&] { node_->QueryHistoryTraded(7, 1, 2, &results_); }, fill, 10001, "忙"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.send();
        AnswerLast(10003, c.page);
        AnswerLast(c.status, c.status == 10001 ? std::string(R"("忙")") : "[]");
        auto* result = dynamic_cast<MultiUserParam*>(results_.got.back().get());
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->Error, 1);
        EXPECT_EQ(result->Text, c.text);
        if (auto* orders = dynamic_cast<SubmitParam*>(result)) {
            EXPECT_EQ(orders->Submits.GetCount(), 0);
            EXPECT_TRUE(orders->Strategies.empty());
            EXPECT_TRUE(orders->Prefills.empty());
        } else {
            auto* fills = dynamic_cast<TradedParam*>(result);
            ASSERT_NE(fills, nullptr);
            EXPECT_EQ(fills->Trades.GetCount(), 0);
        }
    }
}

TEST_F(OrderQueryTest, HistoryBatchesCarryTheirDays) {
    RefPtr<CQrySubmitNewCmd> batch = new CQrySubmitNewCmd({9, 4}, 20240101, 20240102);
    std::list<RefPtr<hostLib::ICommand>> out;
    EXPECT_EQ(batch->NextCommands(5, out), 3);
    ASSERT_EQ(out.size(), 2u);
    out.front()->BuildRequest();
    EXPECT_STREQ(out.front()->GetRequest() + std::string(out.front()->GetRequest()).find("[{"),
                 R"([{"trading_day":[20240101,20240102],"uid":4},{}]])");
    batch->OnCommandTimeout(out.back().get());
    EXPECT_EQ(batch->Summary().UserErrors.at(9), "查询超时");
}

TEST_F(OrderQueryTest, PeakQueryAsksKeyAfterKey) {
    RefPtr<WinlossStrategy> trailing = new WinlossStrategy;
    trailing->Type = 1;
    const PositionLegsKey key{SPos("rb2410", 1, 0, 1), "15"};
    node_->GetWinlossStrategyMap()[7].push_back(PositionLegs{key, trailing, nullptr});
    std::list<SStrategyPeakKey> keys = {
        {7, key}, {7, PositionLegsKey{SPos("m2409", 0), ""}}, {8, key}};
    const size_t before = Sent().size();
    ASSERT_EQ(node_->QueryStrategyPeaks(keys, nullptr), CMD_RET_SENT);
    EXPECT_EQ(qvEngine::JsonText::Write(Sent().back().Request[3]), R"([7,"rb2410",1,1,2,15])");
    EXPECT_EQ(AnswerLast(10000, "[3550,1700000001]"), 1u);
    EXPECT_EQ(trailing->PeakPrice, 3550);
    EXPECT_EQ(trailing->PeakState, 2);
    EXPECT_EQ(qvEngine::JsonText::Write(Sent().back().Request[3]), R"([7,"m2409",0,1,2])");
    AnswerLast(10001, R"("x")");
    EXPECT_EQ(trailing->PeakState, 2);  // another key
    AnswerLast(10000, "[1,2]");
    EXPECT_EQ(Sent().size(), before + 3);
}

// Order ids and peaks are 64-bit, read with a full check; a key that cannot be asked, and every
// key left when the query ends without its answer, leave their legs failed (asked again later).
TEST_F(OrderQueryTest, PeakQueryFailsTheLegsItCouldNotAsk) {
    struct SLeg {
        PositionLegsKey Key;
        RefPtr<WinlossStrategy> Leg;
    };
    auto legs = [this] {
        std::vector<SLeg> made = {{{SPos("rb2410", 1, 0, 1), "9000000001"}, new WinlossStrategy},
                                  {{SPos("m2409", 0), ""}, new WinlossStrategy},
                                  {{SPos("rb2410", 1, 0, 1), "7x"}, new WinlossStrategy}};
        node_->GetWinlossStrategyMap()[7].clear();
        for (SLeg& leg : made) {
            leg.Leg->Type = 1;
            leg.Leg->PeakState = 4;  // asked
            node_->GetWinlossStrategyMap()[7].push_back(PositionLegs{leg.Key, nullptr, leg.Leg});
        }
        return made;
    };
    auto keys = [](const std::vector<SLeg>& made) {
        return std::list<SStrategyPeakKey>{{7, made[2].Key}, {7, made[0].Key}, {7, made[1].Key}};
    };

    // Answered: the unreadable order id is skipped at once, the others read in 64 bits.
    std::vector<SLeg> made = legs();
    ASSERT_EQ(node_->QueryStrategyPeaks(keys(made), nullptr), CMD_RET_SENT);
    EXPECT_EQ(made[2].Leg->PeakState, 3);
    EXPECT_EQ(qvEngine::JsonText::Write(Sent().back().Request[3]),
              R"([7,"rb2410",1,1,2,9000000001])");
    AnswerLast(10000, "[3000000000,1700000001]");
    EXPECT_EQ(made[0].Leg->PeakPrice, 3000000000);
    EXPECT_EQ(made[0].Leg->PeakState, 2);
    AnswerLast(10000, "[3.5,1700000001]");  // no integer peak: failed
    EXPECT_EQ(made[1].Leg->PeakState, 3);
    EXPECT_EQ(made[1].Leg->PeakPrice, 0);

    // Unanswered, by the way the query ends.
    struct SCase {
        const char* Name;
        int Answered;   // answers before the end
        bool FailSend;  // the link refuses the sends after those answers
    };
    const SCase cases[] = {
        {"first request not sent", 0, true},
        {"next request not sent", 1, true},
        {"link closed", 1, false},
        {"link closed before any answer", 0, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        made = legs();
        send_result_ = c.FailSend && c.Answered == 0 ? 0 : 1;
        const int sent = node_->QueryStrategyPeaks(keys(made), nullptr);
        EXPECT_EQ(sent, send_result_ == 1 ? CMD_RET_SENT : CMD_RET_DISCONNECTED);
        if (c.Answered == 1) {
            send_result_ = c.FailSend ? 0 : 1;
            AnswerLast(10000, "[3550,1700000001]");
            EXPECT_EQ(made[0].Leg->PeakState, 2);
        }
        if (!c.FailSend) {
            manager_->EndCommandsOfLink(hostLib::CMD_LINK_TRADE, "交易");
        }
        for (size_t k = c.Answered == 1 ? 1 : 0; k < made.size(); ++k) {
            EXPECT_EQ(made[k].Leg->PeakState, 3) << k;
        }
        send_result_ = 1;
    }
}

}  // namespace
}  // namespace qvtrader::test
