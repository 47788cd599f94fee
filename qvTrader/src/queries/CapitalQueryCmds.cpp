#include "queries/CapitalQueryCmds.h"

#include "JsonMoney.h"
#include "hostLib/Currency.h"
#include "queries/QueryAnswer.h"
#include "qvEngine/Log.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/json/JsonRead.h"
#include "qvTime/TimeWrap.h"

namespace qvtrader {

namespace JsonRead = qvEngine::JsonRead;
using qvEngine::RefPtr;

namespace {

// clang-format off
struct SMoneyKey {
    const char* Key;
    int64_t SCapitalParam::*Field;
};
constexpr SMoneyKey kCapitalMoney[] = {
    {"current_init_capital", &SCapitalParam::InitCapital},
    {"expendable_fund",      &SCapitalParam::ExpendableFund},
    {"total_capital",        &SCapitalParam::TotalCapital},
    {"total_capital",        &SCapitalParam::Equity},
    {"mntn_mrgn",            &SCapitalParam::MaintainMargin},
    {"frozen_capital",       &SCapitalParam::FrozenCapital},
    {"margin",               &SCapitalParam::Margin},
    {"commission",           &SCapitalParam::Commission},
    {"win_by_exit",          &SCapitalParam::CloseProfit},
    {"settled_pl",           &SCapitalParam::SettledProfit},
    {"credit_limit",         &SCapitalParam::CreditLimit},
    {"available_credit",     &SCapitalParam::AvailableCredit},
};
struct SRateKey {
    const char* Key;
    double SCapitalParam::*Field;
};
constexpr SRateKey kCapitalRates[] = {
    {"expendable_rate",    &SCapitalParam::ExpendableRate},
    {"entry_rate",         &SCapitalParam::EntryRate},
    {"last_position_rate", &SCapitalParam::LastPositionRate},
};
// clang-format on

template <typename Result>
void Tell(hostLib::ICommand& command, Result* result) {
    command.Notify<qvEngine::IFeedbackObserver>(
        [&](qvEngine::IFeedbackObserver& o) { o.Update(result); });
}

std::string DateText(unsigned seconds) {
    return TimeWrap(static_cast<int64_t>(seconds)).Format("%Y-%m-%d");
}

}  // namespace

void ReadCapital(const Json::Value& object, SCapitalParam& capital, int* baseCurrency) {
    for (const SMoneyKey& money : kCapitalMoney) {
        capital.*money.Field = JsonToInt64(object, money.Key, 0);
    }
    for (const SRateKey& rate : kCapitalRates) {
        capital.*rate.Field = JsonRead::Double(object, rate.Key, 0.0);
    }
    capital.RouteTo = JsonRead::Int(object, "route_to", 0);
    capital.RestrictedUid = JsonRead::Int(object, "restricted_uid", 0);
    capital.Status = JsonRead::String(object, "status", "");
    capital.CurrencyText = JsonRead::String(object, "currency", "");
    capital.Currency = g_CurrencyServer2Local(capital.CurrencyText);
    const Json::Value& base = JsonRead::Member(object, "base_currency");
    if (base.isString() && baseCurrency != nullptr) {
        *baseCurrency = g_CurrencyServer2Local(JsonRead::String(base));
    }
}

CQryCapitalCmd::CQryCapitalCmd(int user, CapitalParam* summary)
    : user_(user), description_("获取用户资金信息..."), summary_(summary) {}

CQryCapitalCmd::~CQryCapitalCmd() = default;

void CQryCapitalCmd::BuildRequest() {
    Json::Value body(Json::arrayValue);
    body.append(user_);
    SetRequest(StandardRequest(kCode, body));
    description_ = "获取用户:" + std::to_string(user_) + "资金信息";
}

int CQryCapitalCmd::ProcessFeedback(Json::Value& answer) {
    RefPtr<CapitalParam> result = new CapitalParam;
    result->Code = kCode;
    result->UserId = user_;
    const Json::Value& data = AnswerData(answer);
    if (AnswerStatus(answer) == ANSWER_SUCCESS) {
        for (const Json::Value& object : Records(data)) {
            RefPtr<SCapitalParam> capital = new SCapitalParam;
            ReadCapital(object, *capital, &result->BaseCurrency);
            result->Capitals[capital->Currency] = capital;
        }
    } else {
        result->Error = 1;
        result->Text = AnswerText(data);
        if (summary_) {
            summary_->UserErrors[user_] = result->Text;
        }
        qvEngine::CLog::instance()->Error("[Command] [获取用户:%d资金信息出错, 原因:%s]", user_,
                                          result->Text.c_str());
    }
    Tell(*this, static_cast<FeedbackParam*>(result.get()));
    return 2;
}

CQryCapInOutCmd::CQryCapInOutCmd(int user, unsigned fromTime, unsigned toTime) : user_(user) {
    if (fromTime != 0 && toTime != 0) {
        from_ = DateText(fromTime);
        to_ = DateText(toTime);
    }
}

CQryCapInOutCmd::~CQryCapInOutCmd() = default;

void CQryCapInOutCmd::BuildRequest() {
    Json::Value body(Json::arrayValue);
    body.append(user_);
    body.append(from_);
    body.append(to_);
    SetRequest(StandardRequest(kCode, body));
}

int CQryCapInOutCmd::ProcessFeedback(Json::Value& answer) {
    RefPtr<CapInOutParam> result = new CapInOutParam;
    result->Code = kCode;
    const Json::Value& data = AnswerData(answer);
    if (AnswerStatus(answer) == ANSWER_SUCCESS) {
        for (const Json::Value& object : Records(data)) {
            RefPtr<SCapChanges> change = new SCapChanges;
            change->OccurredAt = JsonRead::UInt(object, "created_at", 0);
            change->Aid = JsonRead::UInt(object, "aid", 0);
            change->Amount = JsonToInt64(object, "delta", 0);
            change->Comment = JsonRead::String(object, "comment", "");
            result->Changes.push_back(change);
        }
    } else {
        result->Error = 1;
        result->Text = AnswerText(data);
    }
    Tell(*this, static_cast<FeedbackParam*>(result.get()));
    return 2;
}

}  // namespace qvtrader
