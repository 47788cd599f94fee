// What the end-to-end suites of the broker links share: dummy secrets, a loopback port nobody
// listens on, the link messages on the main loop, starting a simulator from a test, and a trader's
// log-in at the simulated authentication server and trade gateway.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RefusingPort.h"
#include "SimProcess.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/ObserverInterfaces.h"

namespace qvsim {

// Dummy secrets of the real ones' shapes.
inline constexpr char kDummyRc4Key[] = "0123456789abcdefghijklmnopqrstuvwxyz01";
inline constexpr char kDummyToken[] = "E2eDummyClientToken000000000000000000000";

// Starts a simulator; null (and a test failure naming the reason) when it does not come up.
std::unique_ptr<CSimProcess> StartSim(const std::string& script,
                                      const std::vector<std::string>& args);

struct SSimStart {
    std::string Script;
    std::vector<std::string> Args;
};
// Starts simulators that do not need each other's ports side by side, so that their start-ups
// (mostly the interpreter's) overlap; in order, null (and a test failure) for one that does not
// come up.
std::vector<std::unique_ptr<CSimProcess>> StartSims(const std::vector<SSimStart>& sims);

// The link messages posted on the main loop while the object lives.
class LinkMessages : public qvEngine::MsgObserver {
public:
    LinkMessages();
    ~LinkMessages() override;
    int OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    bool Has(unsigned msg, uintptr_t wParam) const;
    // Runs the main loop until the message came (at most 5 s).
    bool WaitFor(unsigned msg, uintptr_t wParam);

    struct SMessage {
        unsigned Msg;
        uintptr_t WParam;
        intptr_t LParam;
    };
    std::vector<SMessage> got;
};

// What a command told its basic feedback observer.
class FeedbackRecorder : public qvEngine::IBasicFeedbackObserver {
public:
    void Update(qvEngine::SBasicFeedback& feedback) override { got.push_back(feedback); }
    std::vector<qvEngine::SBasicFeedback> got;
};

// A trader's log-in: the trade gateway and the authentication server share the sessions the latter
// issues through SessionFile.
struct STraderLogIn {
    std::string SessionFile;
    int InvestorId = 0;
    std::string SessionKey;
    // The gateway's arguments beyond the key and the session file.
    std::vector<std::string> GatewayArgs;
    // The authentication server's beyond the key, the token, the session and the trade server.
    std::vector<std::string> AuthArgs;
};

// Starts the gateway and the authentication server, points the client's "Trade" line at the
// latter, authenticates as the trading library does and connects the trade link to the gateway the
// answer names (seen in links). Needs the network and client-base nodes running; a step that fails
// is a fatal test failure.
void LogInTrader(const STraderLogIn& login,
                 LinkMessages& links,
                 std::unique_ptr<CSimProcess>* gateway,
                 std::unique_ptr<CSimProcess>* auth);

}  // namespace qvsim
