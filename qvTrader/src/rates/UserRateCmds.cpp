#include "rates/UserRateCmds.h"

#include "fees/TemplateRead.h"
#include "hostLib/Currency.h"
#include "qvEngine/Log.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/json/JsonText.h"
#include "qvTraderImpl.h"

namespace qvtrader {

namespace JsonRead = qvEngine::JsonRead;
using qvEngine::RefPtr;
using qvEngine::SBasicFeedback;

namespace {

const Json::Value& DataOf(const Json::Value& answer) {
    return JsonRead::At(JsonRead::At(answer, 2), 1);
}

// The user's record in a user store, made when absent.
template <typename Record>
Record& UserRecord(std::map<int, RefPtr<Record>>& store, int user) {
    RefPtr<Record>& record = store[user];
    if (!record) {
        record = new Record;
    }
    return *record;
}

// Assignment rows {"uid", "template_id", "for_ib"} of the user: the template assigned to the user
// and those assigned to it as an introducing broker. Earlier assignments are forgotten.
template <typename Record>
void ReadAssignments(const Json::Value& rows, int user, Record& record) {
    record.TemplateId = -1;
    record.IbTemplateIds.clear();
    if (!rows.isArray()) {
        return;
    }
    for (const Json::Value& row : rows) {
        const Json::Value& tmpl = JsonRead::Member(row, "template_id");
        const Json::Value& forIb = JsonRead::Member(row, "for_ib");
        if (JsonRead::Int(row, "uid", 0) != user || !JsonRead::IsInteger(tmpl) ||
            !JsonRead::IsInteger(forIb)) {
            continue;
        }
        if (JsonRead::Int(forIb) != 0) {
            record.IbTemplateIds.push_back(JsonRead::Int(tmpl));
        } else {
            record.TemplateId = JsonRead::Int(tmpl);
        }
    }
}

// The user's templates: the record shares every template and pending template of the stores.
template <typename Record, typename Store>
void ShareTemplates(Record& record, const Store& templates, const Store& pending) {
    record.PendingTemplates = pending;
    record.Templates = templates;
}

}  // namespace

int CUserRateCmd::StatusOf(const Json::Value& answer) {
    return JsonRead::Int(JsonRead::At(JsonRead::At(answer, 2), 0), 0);
}

std::string CUserRateCmd::FailureTextOf(const Json::Value& answer) {
    return JsonRead::String(DataOf(answer));
}

void CUserRateCmd::BuildRequest() {
    Json::Value body(Json::arrayValue);
    body.append(user_);
    SetRequest(StandardRequest(code_, body));
    built_ = true;
}

std::string CUserRateCmd::GetDescription() {
    return Describe(built_);
}

int CUserRateCmd::ProcessFeedback(Json::Value& answer) {
    SBasicFeedback feedback;
    feedback.code = code_;
    feedback.value = user_;
    if (StatusOf(answer) == kStatusSuccess) {
        OnSuccess(DataOf(answer), feedback);
    } else {
        feedback.result = 1;
        feedback.text = FailureTextOf(answer);
    }
    LogAnswer(feedback);
    Notify<qvEngine::IBasicFeedbackObserver>(
        [&](qvEngine::IBasicFeedbackObserver& o) { o.Update(feedback); });
    return 2;
}

void CQryUsrCommissionAbstractCmd::OnSuccess(const Json::Value& data, SBasicFeedback&) {
    if (qvTraderImpl* node = qvTraderImpl::Registered()) {
        ReadAssignments(data, UserId(), UserRecord(node->GetUserCommissions(), UserId()));
    }
}

void CQryUsrMarginAbstractCmd::OnSuccess(const Json::Value& data, SBasicFeedback&) {
    if (qvTraderImpl* node = qvTraderImpl::Registered()) {
        ReadAssignments(data, UserId(), UserRecord(node->GetUserMargins(), UserId()));
    }
}

void CQryUsrCommissionTmplCmd::OnSuccess(const Json::Value& data, SBasicFeedback&) {
    qvTraderImpl* node = qvTraderImpl::Registered();
    if (node == nullptr) {
        return;
    }
    qvTrader::CommissionTmplMap& templates = node->GetCommissionTmpls();
    qvTrader::CommissionTmplMap& pending = node->GetPendingCommissionTmpls();
    templates.clear();
    pending.clear();
    ReadCommissionTemplates(data, templates, pending);
    ShareTemplates(UserRecord(node->GetUserCommissions(), UserId()), templates, pending);
}

void CQryUsrMarginTmplCmd::OnSuccess(const Json::Value& data, SBasicFeedback&) {
    qvTraderImpl* node = qvTraderImpl::Registered();
    if (node == nullptr) {
        return;
    }
    qvTrader::MarginTmplMap& templates = node->GetUserMarginTmpls();
    qvTrader::MarginTmplMap& pending = node->GetPendingMarginTmpls();
    templates.clear();
    pending.clear();
    ReadMarginTemplates(data, templates, pending);
    ShareTemplates(UserRecord(node->GetUserMargins(), UserId()), templates, pending);
}

// One query-log line: "[<tag>] [用户:<user>] [" + the rows, the failure or nothing + "]".
void CUserRatesCmd::LogAnswer(const SBasicFeedback& feedback) {
    std::string line = std::string("[") + log_tag_ + "] [用户:" + std::to_string(UserId()) + "] [";
    if (feedback.result == 0) {
        line += logged_data_;
    } else if (feedback.result == 1) {
        line += "查询出错:" + feedback.text;
    }
    qvEngine::CSyncLog::instance()->Report(line + "]");
}

std::string CQryUsrCommissionCmd::Describe(bool built) const {
    return built ? "查询用户:" + std::to_string(UserId()) + "手续费率" : "查询用户手续费率";
}

void CQryUsrCommissionCmd::OnSuccess(const Json::Value& answered, SBasicFeedback& feedback) {
    qvTraderImpl* node = qvTraderImpl::Registered();
    if (answered.empty()) {
        // The server holds no rates for the user: the rates known so far go.
        feedback.result = 2;
        if (node != nullptr) {
            auto record = node->GetUserCommissions().find(UserId());
            if (record != node->GetUserCommissions().end() && record->second &&
                record->second->RateTemplate) {
                record->second->RateTemplate->Details.clear();
            }
        }
        return;
    }
    // The rows, or [n, [...], rows].
    const bool wrapped = answered.isArray() && answered.size() == 3 &&
                         JsonRead::IsInteger(answered[0]) && answered[1].isArray() &&
                         answered[2].isArray();
    const Json::Value& rows = wrapped ? answered[2] : answered;
    logged_data_ = qvEngine::JsonText::Write(rows);
    if (node != nullptr) {
        RefPtr<CommissionTmpl> rates = new CommissionTmpl;
        ReadCommissionDetails(rows, rates->Details);
        UserRecord(node->GetUserCommissions(), UserId()).RateTemplate = rates;
    }
}

std::string CQryUsrMarginCmd::Describe(bool built) const {
    return built ? "获取用户:" + std::to_string(UserId()) + "保证金率信息" : "查询用户保证金率";
}

void CQryUsrMarginCmd::OnSuccess(const Json::Value& answered, SBasicFeedback&) {
    // The rows, or [name or number, rows].
    const bool wrapped = answered.isArray() && answered.size() == 2 &&
                         (answered[0].isString() || JsonRead::IsInteger(answered[0])) &&
                         answered[1].isArray();
    const Json::Value& rows = wrapped ? answered[1] : answered;
    logged_data_ = qvEngine::JsonText::Write(rows);
    if (qvTraderImpl* node = qvTraderImpl::Registered()) {
        RefPtr<MarginTmpl> rates = new MarginTmpl;
        ReadMarginDetails(rows, rates->Details);
        UserRecord(node->GetUserMargins(), UserId()).RateTemplate = rates;
    }
}

int CQryUsrCurrencyRateCmd::ProcessFeedback(Json::Value& answer) {
    RefPtr<UsrExRateParam> param = new UsrExRateParam;
    param->Code = Code();
    param->Error = 0;
    param->UserId = UserId();
    param->BaseCurrency = -1;
    std::string logged;
    const Json::Value& data = DataOf(answer);
    if (StatusOf(answer) != kStatusSuccess) {
        param->Error = 1;
        param->Text = FailureTextOf(answer);
        logged = "查询出错:" + param->Text;
    } else if (!data.empty() && (data.isArray() || data.isObject())) {
        const Json::Value& rates = data.isArray() ? data[0] : data;
        const Json::Value& base = JsonRead::Member(rates, "base_currency");
        if (base.isString()) {
            param->BaseCurrency = g_CurrencyServer2Local(JsonRead::String(base));
        }
        const Json::Value& details = JsonRead::Member(rates, "details");
        if (details.isArray()) {
            for (const Json::Value& pair : details) {
                const int currency =
                    g_CurrencyServer2Local(JsonRead::String(JsonRead::At(pair, 0)));
                param->Rates[currency] = JsonRead::Double(JsonRead::At(pair, 1), 0.0);
            }
        }
        logged = qvEngine::JsonText::Write(details);
    }
    qvEngine::CSyncLog::instance()->Report("[币种汇率] [用户:" + std::to_string(UserId()) + "] [" +
                                           logged + "]");
    Notify<qvEngine::IFeedbackObserver>(
        [&](qvEngine::IFeedbackObserver& o) { o.Update(param.get()); });
    return 2;
}

}  // namespace qvtrader
