// Node interface of the client-base module (node type 2): authentication, the log-in state, the
// stored log-in settings and facts about the machine. Its start creates hostLib's command manager,
// so it starts right after the network node and before every node that sends server commands.
// Each operation is added with the module that implements it, in the interface's slot order.
#pragma once

#include <string>

#include "qvEngine/PnPNetUser.h"
#include "qvEngine/qvNode.h"
#include "qvEngine/session/AuthenInput.h"
#include "qvEngine/session/ClientLoginInfo.h"

namespace qvEngine {
class IAuthenObserver;
class IUserDetailObserver;
class IAdminModify;
}  // namespace qvEngine

// The registration record; filled by the caller of RegisterUser.
struct SPendingUserInfo;

// The node stores the state; the trading library sets it. A log-in starts only when idle. Going
// back to idle or exit ends the session: the log-in password of the session facts is reset and
// the facts count as not authenticated.
enum ELoginState : int {
    LOGIN_EXIT = 0,  // no session
    LOGIN_IDLE = 1,  // ready to log in
    LOGIN_BUSY = 2,  // a log-in is running
    LOGIN_DONE = 3,  // logged in, everything loaded
};

class qvClientBase : public qvNode {
public:
    ~qvClientBase() override;

    // Version of the running program's file; false (version unchanged) on failure.
    virtual bool GetExeVersion(std::string* version) = 0;
    virtual int GetMemoryInfo(std::string* text) = 0;
    // 0 (text unchanged) when the system does not tell its version, else 1.
    virtual int GetOSInfo(std::string* text) = 0;
    // true when the processor named itself; false with the fallback text of counts and kinds.
    virtual bool GetCPUInfo(std::string* text) = 0;
    // 0 investor client; 1 and 2 staff clients (they use the staff store of the log-in settings).
    virtual int GetClientMode() = 0;
    virtual void SetClientMode(int mode) = 0;
    // A text kept for callers.
    virtual std::string GetSavedText() = 0;
    virtual void SetSavedText(const std::string& text) = 0;
    // Commands that travel over the authentication link register from their start to their end:
    // the link opens for the first user and closes after the last. Null does nothing.
    virtual void AddAuthenUser(IPnPNetUser* user) = 0;
    virtual void RemoveAuthenUser(IPnPNetUser* user) = 0;
    virtual int RegisterUser(SPendingUserInfo* info, qvEngine::IUserDetailObserver* observer) = 0;
    // Sends the authentication (1001); the answer fills the network node's session facts and
    // server lists and sets the server clock before the observer hears of it. Returns the sending
    // code (ECMDRetCode).
    virtual int Authenticate(const qvEngine::SAuthenInput& input,
                             qvEngine::IAuthenObserver* observer) = 0;
    // Sends the session check (11), answered like the authentication.
    virtual int AuthenticateSession(qvEngine::IAuthenObserver* observer) = 0;
    virtual void SetLoginState(int state) = 0;
    virtual int GetLoginState() = 0;
    // Connects the trade link, whose data then go to hostLib's command manager: 1 when the
    // connection started, 0 when not.
    virtual int ConnectTradeServer(const std::string& host, int port) = 0;
    // Nonzero: the client program starts itself again after it exits.
    virtual void SetRestartFlag(int flag) = 0;
    virtual int GetRestartFlag() = 0;
    // The stored log-in settings, loaded on first use; never null. Callers change the record in
    // place and do not release it.
    virtual qvEngine::ClientLoginInfo* GetClientLoginInfo() = 0;
    // Stores the settings: 0 for null, else 1.
    virtual int SetClientLoginInfo(qvEngine::ClientLoginInfo* info) = 0;
    virtual int ModifyPassword(const std::string& first,
                               const std::string& second,
                               qvEngine::IAdminModify* observer) = 0;
};
