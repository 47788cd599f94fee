#include "StrategyCommand.h"

#include "StrategyImpl.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/qvCore.h"

namespace strategy {

namespace JsonRead = qvEngine::JsonRead;

CStrategyCommand::CStrategyCommand(int code, const char* description)
    : ICommand(1), code_(code), description_(description) {}

CStrategyCommand::~CStrategyCommand() = default;

StrategyImpl* CStrategyCommand::Node() {
    return dynamic_cast<StrategyImpl*>(qvGetNode<qvStrategy>(NODE_STRATEGY));
}

std::string CStrategyCommand::GetDescription() {
    return description_;
}

void CStrategyCommand::BuildRequest() {
    Json::Value body(Json::arrayValue);
    refused_ = false;
    if (!Body(body)) {
        refused_ = true;
        return;
    }
    SetRequest(StandardRequest(code_, body));
}

int CStrategyCommand::ProcessFeedback(Json::Value& answer) {
    const Json::Value& r = JsonRead::At(answer, 2);
    int64_t status = 0;
    const bool passed = JsonRead::TryInt64(JsonRead::At(r, 0), &status) && status == STATUS_SUCCESS;
    return OnAnswer(passed, JsonRead::At(r, 1));
}

void CStrategyCommand::Refuse(const std::string& why) {
    why_ = why;
}

void CStrategyCommand::Tell(FeedbackParam* record) {
    Notify<qvEngine::IFeedbackObserver>([&](qvEngine::IFeedbackObserver& o) { o.Update(record); });
}

std::string CStrategyCommand::IdTag() const {
    return "[" + GetIdText() + "]";
}

std::string ReasonText(const Json::Value& data) {
    if (data.isString()) {
        return JsonRead::String(data);
    }
    return qvEngine::JsonText::Write(data);
}

}  // namespace strategy
