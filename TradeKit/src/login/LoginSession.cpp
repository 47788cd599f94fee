#include "LoginSession.h"

#include "../network/NetworkMgr.h"
#include "../nodes/Nodes.h"
#include "LoginTexts.h"
#include "TradeKit/LoginSession.h"
#include "qvEngine/Log.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/session/AuthenInput.h"

namespace tradeKit {

LoginSession::~LoginSession() {
    RetireCurrent();
}

void LoginSession::RetireCurrent() {
    if (current_) {
        current_->Retire();
        current_ = nullptr;
    }
}

int LoginSession::Start(const std::string& user,
                        const std::string& password,
                        int mode,
                        int force,
                        ILoginListener* listener) {
    RetireCurrent();
    qvClientBase* base = ClientBaseNode("LoginServer");
    if (base == nullptr) {
        if (listener != nullptr) {
            listener->OnLoginStatus(LOGIN_NOTE_FAILED, 0, kLoginBrokenText);
        }
        return 0;
    }
    base->SetLoginState(LOGIN_BUSY);
    qvEngine::RefPtr<LoadingStub> attempt = new LoadingStub(listener);
    current_ = attempt;
    qvEngine::CLog::instance()->Report("[Login  ] [登录帐号 %s]", user.c_str());
    qvEngine::SAuthenInput input;
    input.Client(user, password, mode, force);
    base->Authenticate(input, attempt.get());
    // The answer may already have ended this attempt (or the listener started a new one).
    if (attempt->Live() && listener != nullptr) {
        listener->OnLoginStatus(LOGIN_NOTE_PROGRESS, 0, kStartAuthenText);
    }
    return 1;
}

void LoginSession::Cancel() {
    RetireCurrent();
    if (NetworkMgr* network = NetworkMgrIfCreated()) {
        network->StopHeartbeat();
    }
    if (qvNetwork* network = NetworkNode("CancelLoginServer")) {
        network->CloseRealMarket();
        network->CloseTradeServer();
    }
    if (qvClientBase* base = ClientBaseNode("CancelLoginServer")) {
        base->SetLoginState(LOGIN_IDLE);
    }
}

ILoginListener::ILoginListener() = default;
ILoginListener::ILoginListener(const ILoginListener&) = default;
ILoginListener& ILoginListener::operator=(const ILoginListener&) = default;

int LoginServer(const std::string& user,
                const std::string& password,
                int mode,
                int force,
                ILoginListener* listener) {
    return TheLoginSession().Start(user, password, mode, force, listener);
}

int CancelLoginServer(ILoginListener*) {
    TheLoginSession().Cancel();
    return 1;
}

}  // namespace tradeKit
