// The result records the strategy commands hand to their feedback observers.
//
// A single create, delete or user query gives its own record with Kind 1; the batch that ran it
// gives the same record type once more from its end with Error 2, Kind 2 and UserErrors holding
// the reason of every refused or timed-out item (user id; strategy id for deletes).
#pragma once

#include <string>
#include <vector>

#include "qvEngine/session/FeedbackParam.h"

namespace qvEngine {

struct NewStrategyParam : public MultiUserParam, public virtual FeedbackParam {
    ~NewStrategyParam() override;
};
struct DelStrategyParam : public MultiUserParam, public virtual FeedbackParam {
    ~DelStrategyParam() override;
};
struct QryStrategyParam : public MultiUserParam, public virtual FeedbackParam {
    ~QryStrategyParam() override;
};

struct SAlertError {
    int StrategyId = 0;
    std::string Text;
};
// The end of an alert delete or query: the refused ids with their reasons.
struct StrategyAlertParam : public FeedbackParam {
    ~StrategyAlertParam() override;
    std::vector<SAlertError> AlertErrors;
};

}  // namespace qvEngine
