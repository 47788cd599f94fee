// The log-in session: the attempt that runs now, started by LoginServer and abandoned by
// CancelLoginServer or by the next LoginServer.
#pragma once

#include <string>

#include "LoadingStub.h"
#include "qvEngine/RefObj.h"

namespace tradeKit {

class LoginSession {
public:
    LoginSession() = default;
    // Retires the running attempt.
    ~LoginSession();
    LoginSession(const LoginSession&) = delete;
    LoginSession& operator=(const LoginSession&) = delete;

    // 1 when the authentication went out to the client-base node, 0 without that node.
    int Start(const std::string& user,
              const std::string& password,
              int mode,
              int force,
              ILoginListener* listener);
    void Cancel();

    // The running attempt, or null.
    LoadingStub* Current() const { return current_.get(); }

private:
    void RetireCurrent();

    qvEngine::RefPtr<LoadingStub> current_;
};

// The library's log-in session: made on first use, destroyed by ExitModule (its attempt retires).
LoginSession& TheLoginSession();
LoginSession* LoginSessionIfCreated();
void DestroyLoginSession();

}  // namespace tradeKit
