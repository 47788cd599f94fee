#include "ClientBaseFacade.h"

#include "AdminModifyCmd.h"
#include "AuthenAnswer.h"
#include "AuthenCmd.h"
#include "MachineFacts.h"
#include "PendingUserCmd.h"
#include "hostLib/CommandMgr.h"
#include "hostLib/LocalDB.h"
#include "hostLib/ParallelCommunicate.h"
#include "hostLib/TerminalFacts.h"
#include "qvEngine/EventLoop.h"
#include "qvEngine/Log.h"
#include "qvEngine/MessageIds.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/qvCore.h"

using hostLib::CAuthenCmd;
using qvEngine::ClientLoginInfo;
using qvEngine::RefPtr;

namespace {

// The log-in settings entry whose addresses are those of the authentication server.
constexpr const char kAuthServerEntry[] = "Trade";

bool IsStaffMode(int mode) {
    return mode == 1 || mode == 2;
}

}  // namespace

ClientBaseFacade::ClientBaseFacade() = default;

ClientBaseFacade::~ClientBaseFacade() = default;

ClientBaseFacade* ClientBaseFacade::Registered() {
    return qvGetNode<ClientBaseFacade>(NODE_CLIENT_BASE);
}

qvNetwork* ClientBaseFacade::Network() {
    return qvGetNode<qvNetwork>(NODE_NETWORK);
}

// Every module that sends a server command needs the manager, hence this node starts second.
void ClientBaseFacade::Init() {
    if (hostLib::CommandMgr::Instance() == nullptr) {
        new hostLib::CommandMgr();
    }
}

void ClientBaseFacade::Release() {
    delete hostLib::CommandMgr::Instance();
    hostLib::CParallelCommunicate::Release();
}

bool ClientBaseFacade::GetExeVersion(std::string* version) {
    return version != nullptr && clientbase::ReadExeVersion(version);
}

int ClientBaseFacade::GetMemoryInfo(std::string* text) {
    return text != nullptr ? clientbase::ReadMemoryInfo(text) : 0;
}

int ClientBaseFacade::GetOSInfo(std::string* text) {
    return text != nullptr ? clientbase::ReadOSInfo(text) : 0;
}

bool ClientBaseFacade::GetCPUInfo(std::string* text) {
    return text != nullptr && clientbase::ReadCPUInfo(text);
}

int ClientBaseFacade::GetClientMode() {
    return ClientMode;
}

void ClientBaseFacade::SetClientMode(int mode) {
    ClientMode = mode;
}

std::string ClientBaseFacade::GetSavedText() {
    return SavedText;
}

void ClientBaseFacade::SetSavedText(const std::string& text) {
    SavedText = text;
}

void ClientBaseFacade::AddAuthenUser(IPnPNetUser* user) {
    if (user == nullptr) {
        return;
    }
    AuthenUsers.emplace(user->bridge(), user->bridge());
    qvNetwork* network = Network();
    if (network == nullptr) {
        return;
    }
    if (FactsFilled == 0) {
        FillTerminalFacts(network->GetMandatoryInfo());
        FactsFilled = 1;
    }
    ConnectAuthLinkWhenClosed(network);
}

void ClientBaseFacade::FillTerminalFacts(SMandatoryInfo* facts) {
    // After a passed authentication the record holds the session's values; keep them.
    if (facts->Authenticated != 0) {
        return;
    }
    facts->InvestorId = 0;
    facts->Password = kMandatoryPasswordPlaceholder;
    std::string text;
    if (GetMACAddress(text)) {
        facts->MacAddress = text;
    }
    if (GetHardDiskSN(text)) {
        facts->DiskSerial = text;
    }
    if (GetIPAddress(text)) {
        facts->LocalIP = text;
    }
}

void ClientBaseFacade::ConnectAuthLinkWhenClosed(qvNetwork* network) {
    const ClientLoginInfo* settings = GetClientLoginInfo();
    const auto entry = settings->Servers.find(kAuthServerEntry);
    SLinkStatus status;
    if (entry == settings->Servers.end() ||
        network->GetAuthStatus(&status)->State != LINKSTATE_CLOSED) {
        return;
    }
    const bool ctc = settings->Line != 0;
    const std::string& host = ctc ? entry->second.CtcHost : entry->second.CncHost;
    const int port = ctc ? entry->second.CtcPort : entry->second.CncPort;
    if (network->ConnectAuthServer(host, port) != 0) {
        SLinkCallbacks callbacks;
        callbacks.OnData = &hostLib::CommandMgr::ProcessAuthenFeedBack;
        callbacks.OnClosed = &ClientBaseFacade::OnAuthClosed;
        network->SetAuthCallbacks(callbacks);
    }
}

bool ClientBaseFacade::PruneAuthenUsers() {
    for (auto it = AuthenUsers.begin(); it != AuthenUsers.end();) {
        it = it->first->target() == nullptr ? AuthenUsers.erase(it) : std::next(it);
    }
    return AuthenUsers.empty();
}

void ClientBaseFacade::RemoveAuthenUser(IPnPNetUser* user) {
    if (user != nullptr) {
        AuthenUsers.erase(user->bridge());
    }
    // A user destroyed without removing itself would otherwise keep the link open for good.
    if (!PruneAuthenUsers()) {
        return;
    }
    if (qvNetwork* network = Network()) {
        network->CloseAuthServer();
    }
}

size_t ClientBaseFacade::AuthenUserCount() const {
    size_t live = 0;
    for (const auto& entry : AuthenUsers) {
        live += entry.first->target() != nullptr ? 1 : 0;
    }
    return live;
}

void ClientBaseFacade::OnAuthClosed(int error) {
    qvEngine::CLog::instance()->Report("[Network] [连接关闭 认证服务器 错误代码:%d]", error);
    if (qvNetwork* network = Network()) {
        network->Post(MSG_LINK_AUTH, LINK_CLOSED, error);
    }
    // The waiting commands hear of it from the command layer, which the network node tells of
    // every close; here the link only forgets them.
    if (ClientBaseFacade* node = Registered()) {
        node->AuthenUsers.clear();
    }
}

int ClientBaseFacade::RegisterUser(SPendingUserInfo* info,
                                   qvEngine::IUserDetailObserver* observer) {
    if (info == nullptr) {
        return 3;
    }
    // The command opens the authentication link for its answer and closes it when it is gone.
    RefPtr<qvEngine::CPendingUserCmd> command = new qvEngine::CPendingUserCmd(info);
    return SendCommand(command.get(), observer);
}

int ClientBaseFacade::ModifyPassword(const std::string& first,
                                     const std::string& second,
                                     qvEngine::IAdminModify* observer) {
    RefPtr<qvEngine::CAdminModifyCmd> command = new qvEngine::CAdminModifyCmd;
    command->First = first;
    command->Second = second;
    return SendCommand(command.get(), observer);
}

int ClientBaseFacade::SendCommand(hostLib::ICommand* command, qvEngine::IObserver* observer) {
    if (hostLib::CommandMgr* manager = hostLib::CommandMgr::Instance()) {
        manager->PushCommand(command);
    }
    if (observer != nullptr) {
        command->addObserver(observer);
    }
    command->BuildRequest();
    return command->SendOut();
}

int ClientBaseFacade::Authenticate(const qvEngine::SAuthenInput& input,
                                   qvEngine::IAuthenObserver* observer) {
    return SendAuthen(CAuthenCmd::KIND_AUTHEN, input, observer);
}

int ClientBaseFacade::AuthenticateSession(qvEngine::IAuthenObserver* observer) {
    return SendAuthen(CAuthenCmd::KIND_SESSION_CHECK, qvEngine::SAuthenInput(), observer);
}

int ClientBaseFacade::SendAuthen(int kind,
                                 const qvEngine::SAuthenInput& input,
                                 qvEngine::IAuthenObserver* observer) {
    RefPtr<CAuthenCmd> command = new CAuthenCmd;
    command->Kind = kind;
    command->Input = input;
    const int sent = SendCommand(command.get(), observer);
    if (sent != CMD_RET_SENT) {
        // No answer can come: the observers hear of it once the caller has returned, as they
        // would of an answer.
        qvEngine::MainLoop().PostTask(
            [command] { command->NotifyFailure(clientbase::kNotSentText); });
    }
    return sent;
}

void ClientBaseFacade::SetLoginState(int state) {
    LoginState = state;
    // Leaving a session (log-out, a cancelled log-in, shut-down): the log-in password, which
    // the deal download sends, does not outlive it, and the next log-in fills the facts afresh.
    if (state == LOGIN_EXIT || state == LOGIN_IDLE) {
        if (qvNetwork* network = Network()) {
            SMandatoryInfo* facts = network->GetMandatoryInfo();
            facts->Password = kMandatoryPasswordPlaceholder;
            facts->Authenticated = 0;
        }
    }
}

int ClientBaseFacade::GetLoginState() {
    return LoginState;
}

int ClientBaseFacade::ConnectTradeServer(const std::string& host, int port) {
    qvNetwork* network = Network();
    if (network == nullptr) {
        return 0;
    }
    const int started = network->ConnectTradeServer(host, port);
    network->SetTradeDataCallback(&hostLib::CommandMgr::ProcessCmdFeedBack);
    return started;
}

void ClientBaseFacade::SetRestartFlag(int flag) {
    RestartFlag = flag;
}

int ClientBaseFacade::GetRestartFlag() {
    return RestartFlag;
}

ClientLoginInfo* ClientBaseFacade::GetClientLoginInfo() {
    if (!LoginInfo) {
        LoginInfo = new ClientLoginInfo;
        if (ClientMode == 0) {
            hostLib::CLocalDB::GetClientLoginInfo(*LoginInfo);
        } else if (IsStaffMode(ClientMode)) {
            hostLib::CLocalDB::GetAdminClientLoginInfo(*LoginInfo);
        }
    }
    return LoginInfo.get();
}

int ClientBaseFacade::SetClientLoginInfo(ClientLoginInfo* info) {
    if (info == nullptr) {
        return 0;
    }
    // Callers keep the pointer GetClientLoginInfo gave them, so a held record takes the new
    // values in place rather than being replaced.
    if (!LoginInfo) {
        LoginInfo = info;
    } else if (LoginInfo.get() != info) {
        *LoginInfo = *info;
    }
    if (ClientMode == 0) {
        return hostLib::CLocalDB::StoreClientLoginInfo(*LoginInfo);
    }
    if (IsStaffMode(ClientMode)) {
        return hostLib::CLocalDB::StoreAdminClientLoginInfo(*LoginInfo);
    }
    return 1;
}
