#include "AuthenCmd.h"

#include "AuthenAnswer.h"
#include "ClientBaseFacade.h"
#include "hostLib/CommandLinks.h"
#include "hostLib/DeploySettings.h"
#include "qvEngine/Log.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/nodes/qvTime.h"
#include "qvEngine/qvCore.h"
#include "qvEngine/session/AuthenInfo.h"

namespace hostLib {

namespace {

constexpr const char kCompanyCode[] = "TRVK";
// Sent when the program carries no version of its own.
constexpr const char kDefaultVersion[] = "2.0.2.0";

// The client token of this deployment; empty (and an error line) when the settings cannot be read.
std::string ClientToken() {
    SDeploySettings settings;
    std::string error;
    if (LoadDeploySettings(settings, &error) != DEPLOY_OK) {
        qvEngine::CLog::instance()->Error("[Authen ] [部署设置不可用: %s]", error.c_str());
        return std::string();
    }
    if (settings.ClientToken.empty()) {
        qvEngine::CLog::instance()->Error("[Authen ] [部署设置缺少客户端令牌]");
    }
    return settings.ClientToken;
}

void ApplySession(const clientbase::SPassedSession& session,
                  const qvEngine::SAuthenInput& input,
                  qvNetwork* network) {
    if (network != nullptr) {
        SMandatoryInfo* facts = network->GetMandatoryInfo();
        facts->Authenticated = 1;
        facts->SessionId = session.SessionId;
        facts->InvestorId = session.InvestorId;
        facts->SessionKey = session.SessionKey;
        facts->UserName = input.UserName;
        facts->Password = input.Password;
        facts->LoginKind = input.Mode;
        *network->GetServerList() = session.Servers;
    }
    for (const std::string& text : session.Rejected) {
        qvEngine::CLog::instance()->Error("[Authen ] [忽略无效的服务器地址: %s]", text.c_str());
    }
    if (qvTime* clock = qvGetNode<qvTime>(NODE_TIME)) {
        clock->SetServerTime(session.ServerTime);
    }
}

}  // namespace

CAuthenCmd::CAuthenCmd() : ICommand(1) {
    if (ClientBaseFacade* node = ClientBaseFacade::Registered()) {
        node->AddAuthenUser(this);
    }
}

CAuthenCmd::~CAuthenCmd() {
    if (ClientBaseFacade* node = ClientBaseFacade::Registered()) {
        node->RemoveAuthenUser(this);
    }
}

void CAuthenCmd::BuildRequest() {
    Json::Value request(Json::arrayValue);
    if (Kind == KIND_SESSION_CHECK) {
        request.append(CMD_SESSION_CHECK);
        request.append(GuidValue(GetGUID()));
        SetRequest(request);
        return;
    }
    ClientBaseFacade* node = ClientBaseFacade::Registered();
    qvNetwork* network = ClientBaseFacade::Network();
    // The network node keeps its record; without one the facts are those of a fresh record.
    qvEngine::RefPtr<SMandatoryInfo> fresh;
    const SMandatoryInfo* facts =
        network != nullptr ? network->GetMandatoryInfo() : (fresh = new SMandatoryInfo).get();

    Json::Value identity(Json::arrayValue);
    identity.append(Input.UserName);
    identity.append(Input.Password);
    identity.append(facts->MacAddress);
    identity.append(facts->DiskSerial);
    identity.append(facts->LocalIP);
    identity.append(facts->PublicIP);

    std::string version = kDefaultVersion;
    int line = qvEngine::ClientLoginInfo().Line;
    if (node != nullptr) {
        node->GetExeVersion(&version);
        line = node->GetClientLoginInfo()->Line;
    }
    Json::Value client(Json::arrayValue);
    client.append(kCompanyCode);
    client.append(ClientToken());
    client.append(line != 0 ? "ctc" : "cnc");
    client.append(Input.Role);
    client.append(version);
    client.append(Input.Mode);
    client.append(Input.Force);

    request.append(CMD_AUTHEN);
    request.append(GuidValue(GetGUID()));
    request.append(identity);
    request.append(client);
    SetRequest(request);
}

std::string CAuthenCmd::GetDescription() {
    return "认证请求...";
}

void CAuthenCmd::GetCmdPath(unsigned& msgType, unsigned& link) {
    msgType = kMsgType;
    link = CMD_LINK_AUTH;
}

int CAuthenCmd::ProcessFeedback(Json::Value& answer) {
    qvNetwork* network = ClientBaseFacade::Network();
    // Every answer, a refusal too, ends the servers of an earlier log-in.
    if (network != nullptr) {
        network->GetServerList()->Clear();
    }
    const clientbase::SAuthenVerdict verdict = clientbase::ReadAuthenAnswer(answer);
    qvEngine::RefPtr<SAuthenInfo> info = new SAuthenInfo;
    info->Result = verdict.Result;
    info->Text = verdict.Text;
    if (verdict.Passed) {
        info->UserName = Input.UserName;
        info->Password = Input.Password;
        ApplySession(verdict.Session, Input, network);
    } else if (!verdict.Fault.empty()) {
        qvEngine::CLog::instance()->Error("[Authen ] [认证应答无效: %s]", verdict.Fault.c_str());
    }
    Notify<qvEngine::IAuthenObserver>([&](qvEngine::IAuthenObserver& o) { o.Update(info.get()); });
    return 2;
}

void CAuthenCmd::OnNoAnswer(ECmdEnd how, const std::string& text) {
    NotifyFailure(how == CMD_END_TIMED_OUT ? std::string(clientbase::kNoAnswerText) : text);
}

void CAuthenCmd::NotifyFailure(const std::string& text) {
    qvEngine::CLog::instance()->Error("[Authen ] [认证失败: %s]", text.c_str());
    qvEngine::RefPtr<SAuthenInfo> info = new SAuthenInfo;
    info->Result = AUTHEN_REFUSED;
    info->Text = text;
    Notify<qvEngine::IAuthenObserver>([&](qvEngine::IAuthenObserver& o) { o.Update(info.get()); });
}

}  // namespace hostLib
