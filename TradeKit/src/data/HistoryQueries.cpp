#include "data/HistoryQueries.h"

#include "TradeKit/OrderEntry.h"
#include "nodes/Nodes.h"
#include "qvEngine/Log.h"
#include "qvEngine/nodes/qvTrader.h"
#include "qvEngine/trade/FillAndMovementResults.h"
#include "qvEngine/trade/QueryResults.h"
#include "records/RecordConversions.h"

namespace tradeKit {

IOrderQueryListener::~IOrderQueryListener() = default;
IDealQueryListener::~IDealQueryListener() = default;
ICashIOQueryListener::~ICashIOQueryListener() = default;

namespace data {

namespace {

// Creates the query's observer, gives it to the listener and starts the query with it.
template <typename Observer, typename Listener, typename Start>
void StartQuery(Listener* listener, const char* operation, Start start) {
    qvTrader* trader = TraderNode(operation);
    if (trader == nullptr) {
        return;
    }
    auto* observer = new Observer(listener);
    if (listener != nullptr) {
        listener->addObserver(observer);
    }
    start(*trader, observer);
}

}  // namespace

void BuildOrders(SubmitParam& result, std::vector<HistoryOrder>& rows) {
    for (int i = 0; i < result.Submits.GetCount(); ++i) {
        const qvEngine::SSubmitInfo& info = *result.Submits.GetAt(i);
        HistoryOrder& row = rows.emplace_back();
        ToOrder(row.Order, info);
        row.HistoryTexts = info.HistoryTexts;
        row.Kind = info.Kind;
    }
}

void BuildDeals(TradedParam& result, std::vector<Deal>& rows) {
    rows.resize(static_cast<size_t>(result.Trades.GetCount()));
    for (int i = 0; i < result.Trades.GetCount(); ++i) {
        ToDeal(rows[static_cast<size_t>(i)], *result.Trades.GetAt(i));
    }
}

void BuildCashIO(CapInOutParam& result, std::vector<CashIORecord>& rows) {
    for (const qvEngine::RefPtr<SCapChanges>& change : result.Changes) {
        CashIORecord& row = rows.emplace_back();
        row.Delta = change->Amount;
        row.Aid = change->Aid;
        row.CreatedAt = change->OccurredAt;
        row.Comment = change->Comment;
    }
}

void DeliverOrders(IOrderQueryListener& l, std::vector<HistoryOrder> rows) {
    l.OnQueryOrder(std::move(rows));
}
void DeliverDeals(IDealQueryListener& l, std::vector<Deal> rows) {
    l.OnQueryDeal(std::move(rows));
}
void DeliverCashIO(ICashIOQueryListener& l, std::vector<CashIORecord> rows) {
    l.OnQueryCashIO(std::move(rows));
}

void ReportQueryFailure(const std::string& text) {
    PushErrorPrompt(text.c_str());
}

}  // namespace data

void QueryOrder(int user, int fromDay, int toDay, IOrderQueryListener* listener) {
    data::StartQuery<data::OrderObserver>(listener, "QueryOrder", [&](qvTrader& t, auto* o) {
        t.QueryHistorySubmits(user, static_cast<unsigned>(fromDay), static_cast<unsigned>(toDay),
                              o);
    });
}

void QueryDeal(int user, int fromDay, int toDay, IDealQueryListener* listener) {
    data::StartQuery<data::DealObserver>(listener, "QueryDeal", [&](qvTrader& t, auto* o) {
        t.QueryHistoryTraded(user, static_cast<unsigned>(fromDay), static_cast<unsigned>(toDay), o);
    });
}

void QueryCashIO(int user, int fromTime, int toTime, ICashIOQueryListener* listener) {
    data::StartQuery<data::CashIOObserver>(listener, "QueryCashIO", [&](qvTrader& t, auto* o) {
        t.QueryCapInOut(user, static_cast<unsigned>(fromTime), static_cast<unsigned>(toTime), o);
    });
}

}  // namespace tradeKit
