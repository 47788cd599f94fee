#include "HttpServiceImpl.h"

#include <utility>

#include "hostLib/DeploySettings.h"
#include "hostLib/LocalDB.h"
#include "hostLib/UserConfig.h"
#include "qvEngine/Log.h"
#include "qvEngine/nodes/qvTime.h"
#include "qvEngine/qvCore.h"
#include "requests/HubFacts.h"
#include "session/SessionCommands.h"

CHttpServiceImpl::CHttpServiceImpl() : facts_(std::make_unique<NodeHubFacts>()) {}

CHttpServiceImpl::~CHttpServiceImpl() {
    // The user configuration must not keep a pointer to the rules that go with this node.
    if (hostLib::UsrCommonConfig* config = hostLib::UsrCommonConfig::Existing()) {
        config->UnbindTradeRule(tradeRule_);
    }
}

void CHttpServiceImpl::Init() {}

void CHttpServiceImpl::Release() {
    // Moved out first: a socket's destructor must not find itself in a pool being cleared.
    std::vector<std::unique_ptr<CWebAsynSock>> sockets;
    sockets.swap(pool_);
}

void CHttpServiceImpl::SetAdminServer(const std::string& host, int port) {
    host_ = host;
    port_ = port;
    addressKnown_ = true;
}

void CHttpServiceImpl::LoadAdminServer() {
    addressKnown_ = true;
    hostLib::SDeploySettings settings;
    std::string error;
    if (hostLib::LoadDeploySettings(settings, &error) != hostLib::DEPLOY_OK) {
        qvEngine::CLog::instance()->Report("[HTTP] [后台服务器地址未设置: %s]", error.c_str());
    }
    host_ = settings.AdminServer.Host;
    port_ = settings.AdminServer.Port;
}

CWebAsynSock* CHttpServiceImpl::GetIdleSocket() {
    for (const std::unique_ptr<CWebAsynSock>& socket : pool_) {
        SLinkStatus status;
        if (socket->GetStatus(&status)->State == LINKSTATE_CLOSED) {
            return socket.get();
        }
    }
    pool_.push_back(std::make_unique<CWebAsynSock>());
    return pool_.back().get();
}

int CHttpServiceImpl::SendCommand(IHttpCommand* command) {
    if (command == nullptr) {
        return 0;
    }
    const qvEngine::RefPtr<IHttpCommand> hold(command);
    if (!addressKnown_) {
        LoadAdminServer();
    }
    std::string text;
    const HubRequest::EBuild built = command->BuildRequest(host_, &text);
    if (built != HubRequest::EBuild::kOk) {
        // The text carries passwords, codes and the token: only its code and the fault are logged.
        qvEngine::CLog::instance()->Report("[HTTP] [请求 %d 未发送: %s]", command->RequestCode(),
                                           built == HubRequest::EBuild::kTooLong ? "请求过长"
                                           : built == HubRequest::EBuild::kBadHost
                                               ? "后台服务器地址无效"
                                               : "请求含有无法发送的值");
        return 0;
    }
    CWebAsynSock* socket = GetIdleSocket();
    if (socket->ConnectTo(host_, port_, limits_) == 0) {
        return 0;
    }
    socket->SendRequest(command, std::move(text));
    return 1;
}

// Each session request reads the session's facts (the token above all) when it is made.
void CHttpServiceImpl::QueryUserPermission() {
    SendCommand(qvEngine::RefPtr<IHttpCommand>(new CUserPermission(*this, Facts())).get());
}

void CHttpServiceImpl::ConfirmExit() {
    SendCommand(qvEngine::RefPtr<IHttpCommand>(new CExitConfirmation(*this, Facts())).get());
}

void CHttpServiceImpl::QueryTradeRuleOfBehaviorControl() {
    SendCommand(
        qvEngine::RefPtr<IHttpCommand>(new CTradeRuleOfBehaviorControl(*this, Facts())).get());
}

void CHttpServiceImpl::QuerySystemNotice() {
    SendCommand(qvEngine::RefPtr<IHttpCommand>(new CSystemNotice(*this, Facts())).get());
}

void CHttpServiceImpl::QueryHotInstrument() {
    SendCommand(qvEngine::RefPtr<IHttpCommand>(new CHotInstrument(*this, Facts())).get());
}

int CHttpServiceImpl::StoreNotices() {
    qvTime* time = qvGetNode<qvTime>(NODE_TIME);
    const unsigned baseTime = time != nullptr ? time->GetBaseTime() : 0;
    return hostLib::CLocalDB::StoreNotices(Facts().UserName, notices_, baseTime);
}

void CHttpServiceImpl::SetNotices(const std::vector<qvEngine::RefPtr<SysNotice>>& notices) {
    notices_ = notices;
}

std::vector<qvEngine::RefPtr<SysNotice>>& CHttpServiceImpl::GetNotices() {
    return notices_;
}

void CHttpServiceImpl::SetProfile(int avatar) {
    avatar_ = avatar;
}

int CHttpServiceImpl::GetProfile() {
    return avatar_;
}

qvEngine::TradeRule& CHttpServiceImpl::GetTradeRule() {
    return tradeRule_;
}

void CHttpServiceImpl::SetRegisteredAccount(std::string userName, std::string password) {
    registeredUser_ = std::move(userName);
    registeredPassword_ = std::move(password);
    registered_ = true;
}

int CHttpServiceImpl::GetRegisteredAccount(std::string* userName, std::string* password) {
    if (!registered_) {
        return 0;
    }
    if (userName != nullptr) {
        *userName = registeredUser_;
    }
    if (password != nullptr) {
        *password = registeredPassword_;
    }
    return 1;
}
