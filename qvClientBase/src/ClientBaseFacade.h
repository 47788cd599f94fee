// The client-base node (node type 2): authentication, the users of the authentication link, the
// log-in state, the stored log-in settings and the machine facts. Main thread only.
#pragma once

#include <map>
#include <string>

#include "hostLib/Command.h"
#include "qvEngine/RefObj.h"
#include "qvEngine/SafObj.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/nodes/qvNetwork.h"

class ClientBaseFacade : public qvClientBase {
public:
    ClientBaseFacade();
    ~ClientBaseFacade() override;
    ClientBaseFacade(const ClientBaseFacade&) = delete;
    ClientBaseFacade& operator=(const ClientBaseFacade&) = delete;

    // The node registered as type 2, or null.
    static ClientBaseFacade* Registered();
    // The network node, or null when none is registered.
    static qvNetwork* Network();

    void Init() override;
    void Release() override;
    bool GetExeVersion(std::string* version) override;
    int GetMemoryInfo(std::string* text) override;
    int GetOSInfo(std::string* text) override;
    bool GetCPUInfo(std::string* text) override;
    int GetClientMode() override;
    void SetClientMode(int mode) override;
    std::string GetSavedText() override;
    void SetSavedText(const std::string& text) override;
    void AddAuthenUser(IPnPNetUser* user) override;
    void RemoveAuthenUser(IPnPNetUser* user) override;
    int RegisterUser(SPendingUserInfo* info, qvEngine::IUserDetailObserver* observer) override;
    int Authenticate(const qvEngine::SAuthenInput& input,
                     qvEngine::IAuthenObserver* observer) override;
    int AuthenticateSession(qvEngine::IAuthenObserver* observer) override;
    void SetLoginState(int state) override;
    int GetLoginState() override;
    int ConnectTradeServer(const std::string& host, int port) override;
    void SetRestartFlag(int flag) override;
    int GetRestartFlag() override;
    qvEngine::ClientLoginInfo* GetClientLoginInfo() override;
    int SetClientLoginInfo(qvEngine::ClientLoginInfo* info) override;
    int ModifyPassword(const std::string& first,
                       const std::string& second,
                       qvEngine::IAdminModify* observer) override;

    // Live users of the authentication link (tests and diagnostics).
    size_t AuthenUserCount() const;

private:
    // The authentication link's closed callback: the link forgets its users.
    static void OnAuthClosed(int error);

    // Sends one authentication command of kind (1 log-in, 2 session check).
    int SendAuthen(int kind,
                   const qvEngine::SAuthenInput& input,
                   qvEngine::IAuthenObserver* observer);
    // Pushes, builds and sends a command the caller made; the sending code.
    int SendCommand(hostLib::ICommand* command, qvEngine::IObserver* observer);
    // The terminal facts go into the network node's record once per run, before any log-in.
    void FillTerminalFacts(SMandatoryInfo* facts);
    void ConnectAuthLinkWhenClosed(qvNetwork* network);
    // Drops entries whose users are gone; true when no live user is left.
    bool PruneAuthenUsers();

    int ClientMode = 0;
    qvEngine::RefPtr<qvEngine::ClientLoginInfo> LoginInfo;
    int RestartFlag = 0;
    int LoginState = LOGIN_EXIT;
    std::string SavedText;
    int FactsFilled = 0;
    // Weak references, keyed by the bridge each user carries from birth to death.
    std::map<qvEngine::RefBridge*, qvEngine::RefPtr<qvEngine::RefBridge>> AuthenUsers;
};
