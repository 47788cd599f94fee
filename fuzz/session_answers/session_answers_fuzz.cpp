// Plays an arbitrary JSON text against the readers of the hub's session answers: byte 0 picks the
// reader (user permission, exit confirmation, trading rules, notices, hot instruments), the rest
// is the answer's text. Whatever comes, a reader that does not pass leaves its output as it was, a
// passed record holds only values it can hold, and the notices merge into a list ordered newest
// first.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "qvEngine/json/JsonText.h"
#include "session/SessionAnswers.h"

namespace {

using qvEngine::RefPtr;
using session::EAnswer;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool Flag(int value) {
    return value == 0 || value == 1;
}

void Permission(const Json::Value& answer) {
    hostLib::UserPermissionInfo info;
    info.token = "before";
    std::string failure;
    const EAnswer result = session::ReadUserPermission(answer, &info, &failure);
    if (result != EAnswer::kPassed) {
        Check(info.token == "before" && info.question_id.empty());
        Check(result == EAnswer::kFailed || failure.empty());
        return;
    }
    Check(Flag(info.trade_master_priv) && Flag(info.notification_priv) &&
          Flag(info.hot_instrument_priv) && Flag(info.pay_refund_priv));
    Check(Flag(info.gender) && Flag(info.password_changed) && Flag(info.secured) &&
          Flag(info.face_verification));
    Check(info.question_id.empty() || info.question_id.size() == 3);
}

void Rules(const Json::Value& answer) {
    qvEngine::TradeRule rule;
    rule.Stops["rb2501"] = {1, 2};
    const qvEngine::TradeRule before = rule;
    std::string failure;
    if (session::ReadTradeRule(answer, &rule, &failure) != EAnswer::kPassed) {
        Check(rule == before);
        return;
    }
    Check(rule.Stops.empty());
    for (const auto& [variety, detail] : rule.Details) {
        Check(variety == detail.Variety);
    }
}

void Notices(const Json::Value& answer) {
    std::vector<RefPtr<SysNotice>> notices;
    std::string failure;
    if (session::ReadSystemNotices(answer, &notices, &failure) != EAnswer::kPassed) {
        Check(notices.empty());
        return;
    }
    for (const auto& notice : notices) {
        Check(notice && notice->Unread == 1);
    }
    // The answer merged with itself as the stored list: every id is already there.
    std::vector<RefPtr<SysNotice>> stored;
    for (const auto& notice : notices) {
        stored.emplace_back(new SysNotice(*notice));
    }
    const size_t count = notices.size();
    session::MergeStoredNotices(notices, stored);
    Check(notices.size() == count);
    for (size_t k = 1; k < notices.size(); ++k) {
        Check(notices[k - 1]->PostedAt >= notices[k]->PostedAt);
    }
}

void Hot(const Json::Value& answer) {
    std::vector<std::string> codes = {"before"};
    std::string failure;
    if (session::ReadHotInstruments(answer, &codes, &failure) != EAnswer::kPassed) {
        Check(codes.size() == 1 && codes[0] == "before");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    Json::Value answer;
    if (!qvEngine::JsonText::Parse(
            std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), &answer)) {
        return 0;
    }
    std::string failure;
    switch (data[0] % 5) {
        case 0:
            Permission(answer);
            break;
        case 1:
            Check(session::ReadExitConfirmation(answer, &failure) != EAnswer::kPassed ||
                  failure.empty());
            break;
        case 2:
            Rules(answer);
            break;
        case 3:
            Notices(answer);
            break;
        default:
            Hot(answer);
            break;
    }
    return 0;
}
