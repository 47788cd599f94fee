// Cancellation of a set of pending orders (2219). The request lists the order ids in ascending
// text order; every id must be a 64-bit decimal number, or nothing is sent. The answer takes the
// cancelled orders out of their users' stores (each such user's trade-sync observers hear
// TRADE_SYNC_SUBMIT) and tells the IFeedbackObserver observers a CancelPendingOrderParam.
#pragma once

#include <set>
#include <string>

#include "hostLib/Command.h"

namespace qvtrader {

class CCancelPendingOrderCmd : public hostLib::ICommand {
public:
    explicit CCancelPendingOrderCmd(const std::set<std::string>& orderIds) : order_ids_(orderIds) {}

    int ProcessFeedback(Json::Value& answer) override;
    void BuildRequest() override;
    std::string GetDescription() override { return "废单撤消..."; }

private:
    std::set<std::string> order_ids_;
};

}  // namespace qvtrader
