// Reading the result element of an answer [code, identifier, [status, data]] and telling a
// command's observers, for the commands of the trader node.
#pragma once

#include <json/value.h>

#include <string>

#include "commands/AnswerStatus.h"
#include "hostLib/Command.h"
#include "qvEngine/ObserverArgs.h"
#include "qvEngine/session/FeedbackParam.h"

namespace qvtrader {

struct SAnswer {
    // Element [2][0] as an integer; -1 when it is none.
    int Status = -1;
    // Element [2][1] (null when absent).
    const Json::Value* Data = nullptr;
    // Element [2][1] when it is a string, else empty.
    std::string Text() const;
    bool Passed() const { return Status == kStatusSuccess; }
};

SAnswer ReadAnswer(const Json::Value& answer);
// The feedback of an answer to command code: {code, 0} when it passed, else {code, 1, its text}.
qvEngine::SBasicFeedback FeedbackOf(int code, const SAnswer& read);

// Tells every IBasicFeedbackObserver of the command.
void NotifyBasic(const hostLib::ICommand& command, qvEngine::SBasicFeedback feedback);
// Tells every IFeedbackObserver of the command.
void NotifyFeedback(const hostLib::ICommand& command, FeedbackParam* result);

}  // namespace qvtrader
