// Result records of the fill queries and of the capital-movement query, as their commands hand
// them to IFeedbackObserver observers.
#pragma once

#include <list>
#include <map>

#include "qvEngine/RefObj.h"
#include "qvEngine/records/RecordLists.h"
#include "qvEngine/session/FeedbackParam.h"
#include "qvEngine/trade/CapitalRecords.h"

// The fill queries (2041): the fills of an account, current or of past trading days.
struct TradedParam : public MultiUserParam, public virtual FeedbackParam {
    qvEngine::TradedInfos Trades;

    TradedParam();
    ~TradedParam() override;
};

// The capital-movement query (2104): the movements in answer order. ChangesById stays empty for
// this query; it is there for the readers that key movements by their change id.
struct CapInOutParam : public virtual FeedbackParam {
    std::list<qvEngine::RefPtr<SCapChanges>> Changes;
    std::map<unsigned, qvEngine::RefPtr<SCapChanges>> ChangesById;

    CapInOutParam();
    ~CapInOutParam() override;
};
