#include "fees/TemplateApply.h"

#include "JsonMoney.h"
#include "qvEngine/json/JsonRead.h"

namespace qvtrader {

namespace JsonRead = qvEngine::JsonRead;

void CTemplateCmd::BuildRequest() {
    SetRequest(StandardRequest(code_, Body()));
}

// --- apply -------------------------------------------------------------------------------------

void CTemplateApplyCmd::BuildRequest() {
    Json::Value ib(Json::arrayValue);
    for (int id : ib_template_ids_) {
        ib.append(id);
    }
    Json::Value users(Json::arrayValue);
    for (int user : users_) {  // ascending
        users.append(user);
    }
    Json::Value body(Json::arrayValue);
    body.append(template_id_);
    body.append(ib);
    body.append(users);
    SetRequest(StandardRequest(code_, body));
}

// The result element is either a refusal of the whole apply, [10001, reason], or the two halves
// [[10000, [users that took it]], [10001, [[user, reason] ...]]].
int CTemplateApplyCmd::ProcessFeedback(Json::Value& answer) {
    qvEngine::RefPtr<TemplateApplyParam> result = NewResult();
    result->Code = code_;
    const Json::Value& r = JsonRead::At(answer, 2);
    const Json::Value& first = JsonRead::At(r, 0);
    const Json::Value& second = JsonRead::At(r, 1);
    if (JsonRead::IsInteger(first)) {
        // A bare status: success carries nothing to apply, anything else refuses the whole apply.
        if (JsonRead::Int(first, -1) != kStatusSuccess) {
            result->Error = 1;
            if (second.isString()) {
                result->Text = JsonRead::String(second);
            } else if (second.isArray() && ListsReasonsOnRefusal()) {
                std::string text = JsonText(JsonRead::At(second, 0)) + "\n";
                const Json::Value& pairs = JsonRead::At(second, 1);
                if (pairs.isArray()) {
                    for (const Json::Value& pair : pairs) {
                        text +=
                            JsonText(JsonRead::At(pair, 0)) + ":" + JsonText(JsonRead::At(pair, 1));
                    }
                }
                result->Text = text;
            }
        }
    } else {
        if (first.isArray() && JsonRead::Int(JsonRead::At(first, 0), -1) == kStatusSuccess) {
            const Json::Value& took = JsonRead::At(first, 1);
            if (took.isArray()) {
                for (const Json::Value& user : took) {
                    if (JsonRead::IsInteger(user)) {
                        UserTook(JsonRead::Int(user));
                    }
                }
            }
        }
        if (second.isArray() && JsonRead::Int(JsonRead::At(second, 0), -1) == kStatusFailure) {
            const Json::Value& refused = JsonRead::At(second, 1);
            if (refused.isArray() && !refused.empty()) {
                result->Error = 1;
                for (const Json::Value& pair : refused) {
                    const std::string reason = JsonText(JsonRead::At(pair, 1));
                    result->FailedUsers[JsonRead::Int(JsonRead::At(pair, 0))] = reason;
                    result->Text = reason;
                }
            }
        }
    }
    NotifyFeedback(*this, result.get());
    return 2;
}

void CTemplateApplyCmd::OnNoAnswer(hostLib::ECmdEnd, const std::string& text) {
    qvEngine::RefPtr<TemplateApplyParam> result = NewResult();
    result->Code = code_;
    result->Error = 1;
    result->Text = text;
    NotifyFeedback(*this, result.get());
}

// --- change users ------------------------------------------------------------------------------

void CTemplateChangeUsersCmd::BuildRequest() {
    SetRequest(StandardRequest(code_, Json::Value(Json::arrayValue)));
}

int CTemplateChangeUsersCmd::ProcessFeedback(Json::Value& answer) {
    const SAnswer read = ReadAnswer(answer);
    qvEngine::RefPtr<TemplateChangeParam> result = NewResult();
    result->Code = code_;
    if (read.Passed()) {
        if (read.Data->isArray()) {
            for (const Json::Value& user : *read.Data) {
                if (JsonRead::IsInteger(user)) {
                    result->Users.insert(JsonRead::Int(user));
                }
            }
        }
    } else {
        result->Error = 1;
        result->Text = read.Text();
    }
    NotifyFeedback(*this, result.get());
    return 2;
}

void CTemplateChangeUsersCmd::OnNoAnswer(hostLib::ECmdEnd, const std::string& text) {
    qvEngine::RefPtr<TemplateChangeParam> result = NewResult();
    result->Code = code_;
    result->Error = 1;
    result->Text = text;
    NotifyFeedback(*this, result.get());
}

}  // namespace qvtrader
