// The observers of the history queries: each waits for its query's answer, hands the rows to its
// listener (none when the query failed, also when it timed out or lost its link), reports a
// failure and deletes itself.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "TradeKit/TradeQueries.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/session/FeedbackParam.h"
#include "qvEngine/trade/FillAndMovementResults.h"
#include "qvEngine/trade/QueryResults.h"

namespace tradeKit::data {

// Hands a query's failure text to the user.
void ReportQueryFailure(const std::string& text);

// Result is the answer's record type, Code its command code; Build turns it into rows and Deliver
// calls the listener.
template <typename Listener, typename Result, int Code, typename Row, auto Build, auto Deliver>
class QueryObserver : public qvEngine::IFeedbackObserver {
public:
    explicit QueryObserver(Listener* listener) : listener_(listener) {}

    void Update(FeedbackParam* feedback) override {
        if (feedback == nullptr || feedback->Code != Code) {
            return;  // not this query's answer
        }
        Result* result = feedback->As<Result>();
        // A query that timed out or lost its link ends with a plain failure record.
        if (result == nullptr && feedback->Error == 0) {
            return;
        }
        std::vector<Row> rows;
        if (result != nullptr && feedback->Error == 0) {
            Build(*result, rows);
        }
        if (listener_ != nullptr) {
            Deliver(*listener_, std::move(rows));
        }
        if (feedback->Error == 1) {
            ReportQueryFailure(feedback->Text);
        }
        delete this;
    }
    using qvEngine::IFeedbackObserver::Update;

private:
    Listener* listener_;
};

void BuildOrders(SubmitParam& result, std::vector<HistoryOrder>& rows);
void BuildDeals(TradedParam& result, std::vector<Deal>& rows);
void BuildCashIO(CapInOutParam& result, std::vector<CashIORecord>& rows);
void DeliverOrders(IOrderQueryListener& l, std::vector<HistoryOrder> rows);
void DeliverDeals(IDealQueryListener& l, std::vector<Deal> rows);
void DeliverCashIO(ICashIOQueryListener& l, std::vector<CashIORecord> rows);

using OrderObserver =
    QueryObserver<IOrderQueryListener, SubmitParam, 2013, HistoryOrder, BuildOrders, DeliverOrders>;
using DealObserver =
    QueryObserver<IDealQueryListener, TradedParam, 2041, Deal, BuildDeals, DeliverDeals>;
using CashIOObserver = QueryObserver<ICashIOQueryListener,
                                     CapInOutParam,
                                     2104,
                                     CashIORecord,
                                     BuildCashIO,
                                     DeliverCashIO>;

}  // namespace tradeKit::data
