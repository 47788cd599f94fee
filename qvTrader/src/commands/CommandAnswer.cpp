#include "commands/CommandAnswer.h"

#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/json/JsonRead.h"

namespace qvtrader {

namespace JsonRead = qvEngine::JsonRead;

std::string SAnswer::Text() const {
    return Data != nullptr ? JsonRead::String(*Data) : std::string();
}

SAnswer ReadAnswer(const Json::Value& answer) {
    const Json::Value& result = JsonRead::At(answer, 2);
    const Json::Value& status = JsonRead::At(result, 0);
    SAnswer read;
    read.Status = JsonRead::IsInteger(status) ? JsonRead::Int(status, -1) : -1;
    read.Data = &JsonRead::At(result, 1);
    return read;
}

qvEngine::SBasicFeedback FeedbackOf(int code, const SAnswer& read) {
    qvEngine::SBasicFeedback feedback;
    feedback.code = code;
    if (!read.Passed()) {
        feedback.result = 1;
        feedback.text = read.Text();
    }
    return feedback;
}

void NotifyBasic(const hostLib::ICommand& command, qvEngine::SBasicFeedback feedback) {
    command.Notify<qvEngine::IBasicFeedbackObserver>(
        [&](qvEngine::IBasicFeedbackObserver& o) { o.Update(feedback); });
}

void NotifyFeedback(const hostLib::ICommand& command, FeedbackParam* result) {
    qvEngine::RefPtr<FeedbackParam> keep(result);
    command.Notify<qvEngine::IFeedbackObserver>(
        [&](qvEngine::IFeedbackObserver& o) { o.Update(result); });
}

}  // namespace qvtrader
