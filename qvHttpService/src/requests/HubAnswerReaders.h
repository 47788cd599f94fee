// One reader per answer shape of the hub's account, investor, bank-card and payment requests
// (EAnswerShape). A reader runs on a success answer (result code 10000) only, after the error flag
// was cleared; it fills the request's result record and says whether the observers are told.
// Every value is read through the tolerant readers and taken only when it has the type the answer
// should give it; anything else leaves the field as it was.
#pragma once

#include <json/value.h>

#include <functional>
#include <string>

#include "qvEngine/session/FeedbackParam.h"
#include "requests/HubRequestTable.h"

// Stores the account a registration created (user name, password), before anyone is told.
using HubRegistrar = std::function<void(const std::string&, const std::string&)>;

// A fresh result record of the type the shape fills.
FeedbackParam* NewHubResult(EAnswerShape shape);

// Reads a success answer of spec's request into result (made by NewHubResult for its shape); true
// when the observers are to be told.
bool ReadHubAnswer(const SHubRequestSpec& spec,
                   const Json::Value& answer,
                   FeedbackParam& result,
                   const HubRegistrar& registrar);
