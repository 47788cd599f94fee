// The log-in of an investor: one LoginServer call runs authentication, the trade gateway, the
// market log-in with its reference data, profile and tags, instruments, the real-time server
// choice and the user's trade data; the listener hears every step, failure and the end.
#pragma once

#include <string>

#include "qvEngine/Export.h"

namespace tradeKit {

// The states a log-in listener hears.
enum ELoginNote : int {
    LOGIN_NOTE_PROGRESS = 0,  // a step or progress text
    LOGIN_NOTE_FAILED = 1,    // the log-in failed; the text says why
    LOGIN_NOTE_REFUSED = 2,   // refused with a question: the caller may log in again with force 1
    LOGIN_NOTE_DONE = 3,      // complete: progress 100, text "登录完成"
};

// Implemented by the caller; the library keeps a plain pointer and never deletes it.
class QV_EXPORT ILoginListener {
public:
    ILoginListener();
    ILoginListener(const ILoginListener&);
    ILoginListener& operator=(const ILoginListener&);

    // state: ELoginNote; progress: 0..100 (0 on the library's own notices).
    virtual void OnLoginStatus(int state, int progress, const std::string& text) = 0;

protected:
    ~ILoginListener() = default;
};

// Starts a log-in (mode 0: role "ex_investor", else "investor"; force is passed to the account
// server). Each call is a new attempt: what an earlier attempt still receives runs no step.
// Returns 1.
QV_EXPORT int LoginServer(const std::string& user,
                          const std::string& password,
                          int mode,
                          int force,
                          ILoginListener* listener);
// Abandons the running log-in: no listener is told any more, the real-time and trade links close,
// the heartbeat stops and the state returns to idle. The argument is not used. Returns 1.
QV_EXPORT int CancelLoginServer(ILoginListener* listener);

}  // namespace tradeKit
