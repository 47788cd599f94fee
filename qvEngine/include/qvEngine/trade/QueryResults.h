// Result records of the capital, position and order queries, as their commands hand them to
// IFeedbackObserver observers. A per-user batch uses the same records for its summary (Kind 2).
#pragma once

#include <list>
#include <map>

#include "qvEngine/RefObj.h"
#include "qvEngine/records/Prefill.h"
#include "qvEngine/records/RecordLists.h"
#include "qvEngine/session/FeedbackParam.h"
#include "qvEngine/trade/CapitalRecords.h"
#include "qvEngine/trade/TraderTypes.h"

// The capital query (2012): one account's capital records, one per currency.
struct CapitalParam : public MultiUserParam, public virtual FeedbackParam {
    int BaseCurrency = -1;  // local number of the account's base currency
    std::map<int, qvEngine::RefPtr<SCapitalParam>> Capitals;  // by local currency number

    CapitalParam();
    ~CapitalParam() override;
};

// The position queries (2005, 2195): the positions with their lots.
struct PositionParam : public MultiUserParam, public virtual FeedbackParam {
    qvEngine::PositionInfos Positions;

    PositionParam();
    ~PositionParam() override;
};

// The order queries (2013): the orders, the legs kept per position and the conditional orders.
struct SubmitParam : public MultiUserParam, public virtual FeedbackParam {
    qvEngine::SubmitInfos Submits;
    std::list<PositionLegs> Strategies;
    std::list<qvEngine::Prefill> Prefills;

    SubmitParam();
    ~SubmitParam() override;
};
