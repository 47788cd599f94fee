// The command that carries one order or account operation to the trade gateway (2001, 3001, 2044
// or 2203, by the kind of operation). It holds the operation's record until hostLib releases it.
//
// Its answer: a refusal of an order (2001) brings the stored order to the state of a cancelled
// one and shows the order with the gateway's reason; a refusal of an account operation (3001)
// removes it from the store; refusals of edits (2203) and every failed cancellation (2044) show
// the reason. Texts go to the attached IBasicStrObserver observers; each outcome gets a line in
// the submit log.
#pragma once

#include <string>

#include "hostLib/Command.h"
#include "qvEngine/records/SSubmitInfo.h"

namespace qvtrader {

class CSubmitOperateCmd : public hostLib::ICommand {
public:
    explicit CSubmitOperateCmd(qvEngine::SSubmitInfo* info) : info_(info) {}

    int ProcessFeedback(Json::Value& answer) override;
    // An operation that makes no request (see BuildSubmitRequest) leaves the request empty: it is
    // not sent.
    void BuildRequest() override;
    std::string GetDescription() override { return "报单，包括开仓、平仓、平昨仓"; }
    // No answer came (time-out, link lost): the caller hears it in the operation's own text
    // form, and the submit log gets a line. The stored order stays as it is, pending, until a
    // return or the next order query settles it.
    void OnNoAnswer(hostLib::ECmdEnd how, const std::string& text) override;

    qvEngine::SSubmitInfo* Info() const { return info_.get(); }

private:
    void OrderRefused(const std::string& id, const std::string& reason);
    void ActionRefused(const std::string& id, const std::string& reason);
    void CancelAnswered(int status, const std::string& reason);
    void Tell(const std::string& text);

    qvEngine::RefPtr<qvEngine::SSubmitInfo> info_;
};

// "下单: " + the order line + "\r\n\r\n失败！原因: " + reason; the order line as the user placed
// it (at most 255 bytes).
std::string RefusedOrderText(const qvEngine::SSubmitInfo& order, const std::string& reason);

}  // namespace qvtrader
