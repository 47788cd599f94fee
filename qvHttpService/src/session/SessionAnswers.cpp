#include "session/SessionAnswers.h"

#include <algorithm>
#include <climits>

#include "qvEngine/json/JsonRead.h"

namespace JsonRead = qvEngine::JsonRead;
using qvEngine::RefPtr;

namespace session {
namespace {

constexpr int kSuccess = 10000;
constexpr int kFailure = 10001;

// kPassed for 10000, kFailed (with the text) for 10001 with a text in element 2, else kIgnored.
EAnswer ResultOf(const Json::Value& answer, std::string* failure) {
    const Json::Value& code = JsonRead::At(answer, 1);
    int value = 0;
    if (!JsonRead::TryInt(code, &value)) {
        return EAnswer::kIgnored;
    }
    const Json::Value& payload = JsonRead::At(answer, 2);
    if (value == kFailure && payload.isString()) {
        if (failure != nullptr) {
            *failure = payload.asString();
        }
        return EAnswer::kFailed;
    }
    return value == kSuccess ? EAnswer::kPassed : EAnswer::kIgnored;
}

// The member's text, when it is one.
bool TextOf(const Json::Value& object, const char* key, std::string* out) {
    const Json::Value& value = JsonRead::Member(object, key);
    if (!value.isString()) {
        return false;
    }
    *out = value.asString();
    return true;
}

// "Y" sets the flag, "N" clears it, any other text (or none) leaves it.
void YesNo(const Json::Value& object, const char* key, int* flag) {
    std::string text;
    if (TextOf(object, key, &text)) {
        if (text == "Y") {
            *flag = 1;
        } else if (text == "N") {
            *flag = 0;
        }
    }
}

// Any text sets the flag: 1 for "Y", else 0.
void YesElseNo(const Json::Value& object, const char* key, int* flag) {
    std::string text;
    if (TextOf(object, key, &text)) {
        *flag = text == "Y" ? 1 : 0;
    }
}

void Integer64(const Json::Value& object, const char* key, int64_t* out) {
    JsonRead::TryInt64(JsonRead::Member(object, key), out);
}

// An enabled key is set when it is an integer: true when it equals 1.
void Enabled(const Json::Value& object, const char* key, bool* out) {
    const Json::Value& value = JsonRead::Member(object, key);
    if (JsonRead::IsInteger(value)) {
        int64_t number = 0;
        *out = JsonRead::TryInt64(value, &number) && number == 1;
    }
}

qvEngine::TradeRuleDetail ReadDetail(const Json::Value& object) {
    qvEngine::TradeRuleDetail detail;
    TextOf(object, "variety", &detail.Variety);
    Integer64(object, "profit_upper_limit", &detail.ProfitUpperLimit);
    Integer64(object, "profit_lower_limit", &detail.ProfitLowerLimit);
    Integer64(object, "loss_upper_limit", &detail.LossUpperLimit);
    Integer64(object, "loss_lower_limit", &detail.LossLowerLimit);
    Integer64(object, "diff", &detail.Diff);
    Integer64(object, "fixed_profit_limit", &detail.FixedProfitLimit);
    Integer64(object, "fixed_loss_limit", &detail.FixedLossLimit);
    JsonRead::TryInt(JsonRead::Member(object, "fixed_volume"), &detail.FixedVolume);
    Enabled(object, "diff_enabled", &detail.DiffEnabled);
    Enabled(object, "fixed_limit_enabled", &detail.FixedLimitEnabled);
    Enabled(object, "edit_enabled", &detail.EditEnabled);
    Enabled(object, "fixed_volume_enabled", &detail.FixedVolumeEnabled);
    return detail;
}

}  // namespace

int ParseDecimal(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    // Accumulated as a negative number, whose range reaches INT_MIN.
    int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 - (text[at] - '0');
        if (value < INT_MIN) {
            return negative ? INT_MIN : INT_MAX;
        }
    }
    if (negative) {
        return static_cast<int>(value);
    }
    return value < -static_cast<int64_t>(INT_MAX) ? INT_MAX : static_cast<int>(-value);
}

std::vector<int> ParseQuestionIds(std::string_view text) {
    const size_t first = text.find(',');
    const size_t last = text.rfind(',');
    if (first == std::string_view::npos) {
        const int id = ParseDecimal(text);
        return {id, id, id};
    }
    // With one comma the middle part runs to the end: "4,9" gives 4, 9, 9.
    const std::string_view middle =
        last > first ? text.substr(first + 1, last - first - 1) : text.substr(first + 1);
    return {ParseDecimal(text.substr(0, first)), ParseDecimal(middle),
            ParseDecimal(text.substr(last + 1))};
}

int MillisecondsToSeconds(int64_t milliseconds) {
    const int64_t seconds = milliseconds / 1000;
    return static_cast<int>(std::clamp<int64_t>(seconds, INT_MIN, INT_MAX));
}

EAnswer ReadUserPermission(const Json::Value& answer,
                           hostLib::UserPermissionInfo* info,
                           std::string* failure) {
    const EAnswer result = ResultOf(answer, failure);
    if (result != EAnswer::kPassed) {
        return result;
    }
    const Json::Value& token = JsonRead::At(answer, 2);
    if (!token.isString() || token.asString().empty()) {
        return EAnswer::kNoToken;
    }
    *info = hostLib::UserPermissionInfo();
    info->token = token.asString();
    const Json::Value& privileges = JsonRead::At(answer, 3);
    if (privileges.isObject()) {
        YesNo(privileges, "trade_master_priv", &info->trade_master_priv);
        YesNo(privileges, "notification_priv", &info->notification_priv);
        YesNo(privileges, "hot_instrument_priv", &info->hot_instrument_priv);
        YesNo(privileges, "pay_refund_priv", &info->pay_refund_priv);
    }
    const Json::Value& profile = JsonRead::At(answer, 4);
    if (profile.isObject()) {
        std::string text;
        if (TextOf(profile, "gender", &text)) {
            if (text == "M") {
                info->gender = 1;
            } else if (text == "F") {
                info->gender = 0;
            }
        }
        if (TextOf(profile, "profile", &text)) {
            info->profile = ParseDecimal(text);
        }
        YesElseNo(profile, "password_changed", &info->password_changed);
        YesElseNo(profile, "secured", &info->secured);
        YesElseNo(profile, "face_verification", &info->face_verification);
        if (TextOf(profile, "question_id", &text)) {
            for (const int id : ParseQuestionIds(text)) {
                info->question_id.push_back(id);
            }
        }
    }
    const Json::Value& refund = JsonRead::At(answer, 5);
    if (refund.isObject()) {
        JsonRead::TryInt(JsonRead::Member(refund, "minRefundCommission"),
                         &info->minRefundCommission);
        const Json::Value& rate = JsonRead::Member(refund, "refundRate");
        if (JsonRead::IsReal(rate)) {
            info->refundRate = JsonRead::Real(rate);
        }
    }
    return EAnswer::kPassed;
}

EAnswer ReadExitConfirmation(const Json::Value& answer, std::string* failure) {
    return ResultOf(answer, failure);
}

EAnswer ReadTradeRule(const Json::Value& answer, qvEngine::TradeRule* rule, std::string* failure) {
    const EAnswer result = ResultOf(answer, failure);
    if (result != EAnswer::kPassed) {
        return result;
    }
    const Json::Value& payload = JsonRead::At(answer, 2);
    const Json::Value& enabled = JsonRead::Member(payload, "enabled");
    if (!payload.isObject() || !JsonRead::IsInteger(enabled)) {
        return EAnswer::kIgnored;
    }
    *rule = qvEngine::TradeRule();
    int64_t flag = 0;
    rule->Enabled = JsonRead::TryInt64(enabled, &flag) && flag == 1;
    const Json::Value& details = JsonRead::Member(payload, "trade_rule_details");
    if (details.isArray()) {
        for (const Json::Value& element : details) {
            if (element.isObject()) {
                qvEngine::TradeRuleDetail detail = ReadDetail(element);
                std::string variety = detail.Variety;
                rule->Details.insert_or_assign(std::move(variety), std::move(detail));
            }
        }
    }
    return EAnswer::kPassed;
}

EAnswer ReadSystemNotices(const Json::Value& answer,
                          std::vector<RefPtr<SysNotice>>* notices,
                          std::string* failure) {
    const EAnswer result = ResultOf(answer, failure);
    const Json::Value& payload = JsonRead::At(answer, 2);
    if (result != EAnswer::kPassed || !payload.isArray()) {
        return result == EAnswer::kFailed ? result : EAnswer::kIgnored;
    }
    notices->clear();
    for (const Json::Value& element : payload) {
        if (!element.isObject()) {
            continue;
        }
        RefPtr<SysNotice> notice(new SysNotice());
        JsonRead::TryInt(JsonRead::Member(element, "id"), &notice->Id);
        TextOf(element, "title", &notice->Title);
        TextOf(element, "content", &notice->Content);
        // Milliseconds of the current dates do not fit 32 bits: read all 64, then divide.
        int64_t postedAt = 0;
        if (JsonRead::TryInt64(JsonRead::Member(element, "postedAt"), &postedAt)) {
            notice->PostedAt = MillisecondsToSeconds(postedAt);
        }
        notice->Unread = 1;
        notices->push_back(std::move(notice));
    }
    return EAnswer::kPassed;
}

EAnswer ReadHotInstruments(const Json::Value& answer,
                           std::vector<std::string>* codes,
                           std::string* failure) {
    const EAnswer result = ResultOf(answer, failure);
    const Json::Value& payload = JsonRead::At(answer, 2);
    if (result != EAnswer::kPassed || !payload.isArray()) {
        return result == EAnswer::kFailed ? result : EAnswer::kIgnored;
    }
    codes->clear();
    for (const Json::Value& element : payload) {
        if (element.isString()) {
            codes->push_back(element.asString());
        }
    }
    return EAnswer::kPassed;
}

void MergeStoredNotices(std::vector<RefPtr<SysNotice>>& notices,
                        const std::vector<RefPtr<SysNotice>>& stored) {
    for (const RefPtr<SysNotice>& old : stored) {
        if (!old) {
            continue;
        }
        const auto same = std::find_if(notices.begin(), notices.end(), [&](const auto& notice) {
            return notice && notice->Id == old->Id;
        });
        if (same != notices.end()) {
            (*same)->Unread = old->Unread;
        } else {
            notices.push_back(old);
        }
    }
    std::stable_sort(notices.begin(), notices.end(),
                     [](const auto& a, const auto& b) { return a->PostedAt > b->PostedAt; });
}

}  // namespace session
