#include "AdminModifyCmd.h"

#include "AuthenAnswer.h"
#include "ClientBaseFacade.h"
#include "qvEngine/Log.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/json/JsonRead.h"

namespace qvEngine {

namespace {

using clientbase::CMD_RESULT_SUCCESS;
// The new password itself is never shown.
constexpr const char kChangedText[] = "您的新密码是:";

}  // namespace

CAdminModifyCmd::CAdminModifyCmd() : ICommand(1) {}

CAdminModifyCmd::~CAdminModifyCmd() = default;

void CAdminModifyCmd::BuildRequest() {
    qvNetwork* network = ClientBaseFacade::Network();
    Json::Value body(Json::arrayValue);
    body.append(network != nullptr ? network->GetMandatoryInfo()->InvestorId : 0);
    body.append(First);
    body.append(Second);
    SetRequest(StandardRequest(CMD_ADMIN_MODIFY, body));
}

std::string CAdminModifyCmd::GetDescription() {
    return "修改密码";
}

int CAdminModifyCmd::ProcessFeedback(Json::Value& answer) {
    const Json::Value& r = JsonRead::At(answer, 2);
    if (JsonRead::Int(JsonRead::At(r, 0), 0) != CMD_RESULT_SUCCESS) {
        Tell(false, JsonRead::String(JsonRead::At(r, 1)));
        return 2;
    }
    // An answer that names no new password leaves the one in use: an empty one would fail every
    // later authentication.
    const std::string password = JsonRead::String(JsonRead::At(JsonRead::At(r, 1), 0));
    qvNetwork* network = ClientBaseFacade::Network();
    if (password.empty()) {
        CLog::instance()->Error("[Authen ] [修改密码的应答缺少新密码, 保留原密码]");
    } else if (network != nullptr) {
        network->GetMandatoryInfo()->Password = password;
    }
    Tell(true, kChangedText);
    return 2;
}

void CAdminModifyCmd::OnNoAnswer(hostLib::ECmdEnd, const std::string& text) {
    Tell(false, text);
}

void CAdminModifyCmd::Tell(bool ok, const std::string& text) {
    Notify<IAdminModify>([&](IAdminModify& o) { o.Update(ok, text); });
}

}  // namespace qvEngine
