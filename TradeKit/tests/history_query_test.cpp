#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TradeKit/OrderEntry.h"
#include "data/HistoryQueries.h"
#include "qvEngine/RefObj.h"
#include "qvEngine/records/TradeEnums.h"

namespace {

using namespace tradeKit;

class CashListener : public ICashIOQueryListener {
public:
    void OnQueryCashIO(std::vector<CashIORecord> rows) override {
        calls.push_back(std::move(rows));
    }
    std::vector<std::vector<CashIORecord>> calls;
};

class OrderListener : public IOrderQueryListener {
public:
    void OnQueryOrder(std::vector<HistoryOrder> rows) override { calls.push_back(std::move(rows)); }
    std::vector<std::vector<HistoryOrder>> calls;
};

qvEngine::RefPtr<CapInOutParam> Movements(int code, int error) {
    qvEngine::RefPtr<CapInOutParam> answer(new CapInOutParam());
    answer->Code = code;
    answer->Error = error;
    answer->Text = "拒绝";
    for (int i : {1, 2}) {
        qvEngine::RefPtr<SCapChanges> change(new SCapChanges());
        change->Amount = i == 1 ? -500 : 700;
        change->Aid = 10u + static_cast<unsigned>(i);
        change->OccurredAt = 1000u * static_cast<unsigned>(i);
        change->Comment = i == 1 ? "出金" : "入金";
        answer->Changes.push_back(change);
    }
    return answer;
}

std::vector<std::string> g_historyPrompts;
void OnHistoryPrompt(const char* text) {
    g_historyPrompts.emplace_back(text);
}

// Each answer of a capital-movement query: what the listener hears, what is prompted and whether
// the observer is done with it.
TEST(HistoryQueryObserver, AnswersItsListenerOnceThenGoes) {
    struct Case {
        const char* name;
        bool withListener;
        qvEngine::RefPtr<FeedbackParam> answer;
        int calls;  // -1: the listener is not called
        size_t rows;
        bool gone;
        bool prompted;
    };
    const Case cases[] = {
        {"rows", true, Movements(2104, 0), 1, 2, true, false},
        {"error: empty rows", true, Movements(2104, 1), 1, 0, true, true},
        {"another code is ignored", true, Movements(2013, 0), 0, 0, false, false},
        {"a time-out or a lost link", true, new FeedbackParam(2104, 1, "拒绝"), 1, 0, true, true},
        {"another type without failure is ignored", true, new FeedbackParam(2104, 0, "x"), 0, 0,
         false, false},
        {"another code's failure is ignored", true, new FeedbackParam(2013, 1, "x"), 0, 0, false,
         false},
        {"null answer", true, nullptr, 0, 0, false, false},
        {"without a listener", false, Movements(2104, 1), 0, 0, true, true},
    };
    SetErrorPromptCallback(OnHistoryPrompt);
    for (const Case& c : cases) {
        g_historyPrompts.clear();
        CashListener listener;
        auto* observer = new data::CashIOObserver(c.withListener ? &listener : nullptr);
        listener.addObserver(observer);
        qvEngine::RefPtr<qvEngine::RefBridge> ref = observer->bridge();
        observer->Update(c.answer.get());
        ASSERT_EQ(listener.calls.size(), static_cast<size_t>(c.calls)) << c.name;
        if (c.calls == 1) {
            EXPECT_EQ(listener.calls[0].size(), c.rows) << c.name;
        }
        EXPECT_EQ(ref->target() == nullptr, c.gone) << c.name;
        EXPECT_EQ(g_historyPrompts,
                  c.prompted ? std::vector<std::string>{"拒绝"} : std::vector<std::string>{})
            << c.name;
    }
    SetErrorPromptCallback(nullptr);
}

TEST(HistoryQueryObserver, RowsKeepTheAnswersOrderAndFields) {
    CashListener cash;
    cash.addObserver(nullptr);
    auto* observer = new data::CashIOObserver(&cash);
    observer->Update(Movements(2104, 0).get());
    ASSERT_EQ(cash.calls.size(), 1u);
    const std::vector<CashIORecord>& rows = cash.calls[0];
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Delta, -500);
    EXPECT_EQ(rows[0].Aid, 11u);
    EXPECT_EQ(rows[0].CreatedAt, 1000u);
    EXPECT_EQ(rows[0].Comment, "出金");
    EXPECT_EQ(rows[0].ChangeCode, 0);
    EXPECT_EQ(rows[1].Delta, 700);

    OrderListener orders;
    qvEngine::RefPtr<SubmitParam> answer(new SubmitParam());
    answer->Code = 2013;
    for (const char* id : {"r2", "r1"}) {
        auto* info = new qvEngine::SSubmitInfo();
        info->RequestId = id;
        info->Kind = qvEngine::SK_CONDITION;
        info->HistoryTexts[3] = std::string("t-") + id;
        answer->Submits.Append(info);
    }
    (new data::OrderObserver(&orders))->Update(answer.get());
    ASSERT_EQ(orders.calls.size(), 1u);
    ASSERT_EQ(orders.calls[0].size(), 2u);
    EXPECT_EQ(orders.calls[0][0].Order.RequestId, "r2");
    EXPECT_EQ(orders.calls[0][1].HistoryTexts[3], "t-r1");
    EXPECT_EQ(orders.calls[0][1].Kind, qvEngine::SK_CONDITION);
}

}  // namespace
