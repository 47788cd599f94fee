#include "commands/GatewayCmds.h"

#include "commands/AnswerStatus.h"
#include "hostLib/CommandLinks.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/json/JsonRead.h"

namespace qvtrader {

namespace JsonRead = qvEngine::JsonRead;

void CGatewayCmd::BuildRequest() {
    SetRequest(StandardRequest(code_, Json::Value(Json::objectValue)));
}

int CGatewayCmd::ProcessFeedback(Json::Value& answer) {
    const Json::Value& result = JsonRead::At(answer, 2);
    const Json::Value& status = JsonRead::At(result, 0);
    qvEngine::SBasicFeedback feedback;
    feedback.code = code_;
    if (JsonRead::IsInteger(status) && JsonRead::Int(status) == kStatusSuccess) {
        feedback.result = 0;
    } else {
        feedback.result = 1;
        feedback.text = JsonRead::String(JsonRead::At(result, 1));
    }
    Notify<qvEngine::IBasicFeedbackObserver>(
        [&](qvEngine::IBasicFeedbackObserver& o) { o.Update(feedback); });
    return 2;
}

void CTraderPingCmd::GetCmdPath(unsigned& msgType, unsigned& link) {
    msgType = kCode;
    link = hostLib::CMD_LINK_TRADE;
}

}  // namespace qvtrader
