// The processor of order returns (push 3003) and trade returns (push 3000). For each push it
// writes the order-log line, reads the return, checks it and brings the initiator's stores up to
// date; failed updates and returns it cannot apply reach the trade-return observers.
//
// A return is refused whole, with a log line, when it carries no usable initiator, state or volume;
// in the investor client only returns of the logged-in investor change stores.
#pragma once

#include <json/value.h>

#include <string>

#include "hostLib/Command.h"

namespace qvtrader {

class COrderProcessor : public hostLib::ICommand {
public:
    COrderProcessor();
    ~COrderProcessor() override;

    // Handles one push; always 2.
    int ProcessFeedback(Json::Value& push) override;
    // Never sends anything.
    void BuildRequest() override {}
    std::string GetDescription() override { return "处理报单回馈信息：委托回报、成交回报"; }
};

}  // namespace qvtrader
