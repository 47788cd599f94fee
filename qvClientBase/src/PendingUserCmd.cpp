#include "PendingUserCmd.h"

#include "AuthenAnswer.h"
#include "ClientBaseFacade.h"
#include "hostLib/CommandLinks.h"
#include "qvEngine/Log.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/json/JsonRead.h"

namespace qvEngine {

namespace {

using clientbase::CMD_RESULT_SUCCESS;
constexpr int CMD_RESULT_FAILURE = 10001;
constexpr const char kRefusedText[] = "注册失败";

// The fields the request sends, by their keys; Extra stays with the caller.
struct SSentField {
    const char* Key;
    std::string SPendingUserInfo::*Field;
};
// clang-format off
constexpr SSentField kSentFields[] = {
    {"name",        &SPendingUserInfo::name},
    {"gender",      &SPendingUserInfo::gender},
    {"qq",          &SPendingUserInfo::qq},
    {"email",       &SPendingUserInfo::email},
    {"province",    &SPendingUserInfo::province},
    {"city",        &SPendingUserInfo::city},
    {"phone",       &SPendingUserInfo::phone},
    {"mobile",      &SPendingUserInfo::mobile},
    {"id_card",     &SPendingUserInfo::id_card},
    {"address",     &SPendingUserInfo::address},
    {"description", &SPendingUserInfo::description},
};
// clang-format on

// A server text up to its first zero byte.
std::string TextOf(const Json::Value& value) {
    std::string text = JsonRead::String(value);
    const size_t zero = text.find('\0');
    if (zero != std::string::npos) {
        text.resize(zero);
    }
    return text;
}

}  // namespace

CPendingUserCmd::CPendingUserCmd(SPendingUserInfo* info) : ICommand(1), info_(info) {
    if (ClientBaseFacade* node = ClientBaseFacade::Registered()) {
        node->AddAuthenUser(this);
    }
}

CPendingUserCmd::~CPendingUserCmd() {
    if (ClientBaseFacade* node = ClientBaseFacade::Registered()) {
        node->RemoveAuthenUser(this);
    }
}

void CPendingUserCmd::BuildRequest() {
    Json::Value body(Json::objectValue);
    for (const SSentField& field : kSentFields) {
        body[field.Key] = info_ ? (*info_).*field.Field : std::string();
    }
    Json::Value request(Json::arrayValue);
    request.append(CMD_PENDING_USER);
    request.append(hostLib::GuidValue(GetGUID()));
    request.append(Json::Value(Json::arrayValue));
    request.append(body);
    SetRequest(request);
}

std::string CPendingUserCmd::GetDescription() {
    return "注册用户...";
}

void CPendingUserCmd::GetCmdPath(unsigned& msgType, unsigned& link) {
    msgType = kMsgType;
    link = hostLib::CMD_LINK_AUTH;
}

int CPendingUserCmd::ProcessFeedback(Json::Value& answer) {
    const Json::Value& r = JsonRead::At(answer, 2);
    const int status = JsonRead::Int(JsonRead::At(r, 0), 0);
    if (status == CMD_RESULT_SUCCESS) {
        Tell(kPendingUserOk, TextOf(JsonRead::At(r, 1)));
        return 2;
    }
    if (status == CMD_RESULT_FAILURE) {
        Tell(kPendingUserFailed, r.size() < 2 ? kRefusedText : TextOf(JsonRead::At(r, 1)));
        return 2;
    }
    CLog::instance()->Error("[Authen ] [注册应答的状态无效: %d]", status);
    return 0;
}

void CPendingUserCmd::OnNoAnswer(hostLib::ECmdEnd, const std::string& text) {
    Tell(kPendingUserFailed, text);
}

void CPendingUserCmd::Tell(const std::string& result, const std::string& text) {
    RefPtr<SPendingUserReturnInfo> info = new SPendingUserReturnInfo;
    info->Result = result;
    info->Text = text;
    Notify<IUserDetailObserver>([&](IUserDetailObserver& o) { o.Update(info.get()); });
}

}  // namespace qvEngine
