// The client program's log-in step without a dialog, for the end-to-end tests that run the
// program's start through its seam: LoginServer, then the loop until the log-in is done, or (while
// the strategy module does not answer) until the user's trade data are loaded.
#pragma once

#include <chrono>
#include <string>
#include <utility>

#include "LoopWait.h"
#include "TradeKit/LoginSession.h"
#include "qvEngine/CoreNodeType.h"
#include "qvEngine/MandatoryInfo.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/nodes/qvTrader.h"
#include "qvEngine/qvCore.h"

namespace clientTest {

class HeadlessLogin : public tradeKit::ILoginListener {
public:
    explicit HeadlessLogin(std::string user = "e2e_investor") : user_(std::move(user)) {}

    // 1 when the user signed in and the trade data are loaded.
    int Run() {
        tradeKit::LoginServer(user_, "e2e-password", 0, 0, this);
        const bool ok = qvsim::RunLoopUntil(
            [this] {
                if (failed_ || done_) {
                    return true;
                }
                auto* trader = qvGetNode<qvTrader>(NODE_TRADER);
                auto* network = qvGetNode<qvNetwork>(NODE_NETWORK);
                if (trader == nullptr || network == nullptr) {
                    return false;
                }
                const auto entry =
                    trader->GetCapitalMap().find(network->GetMandatoryInfo()->InvestorId);
                return entry != trader->GetCapitalMap().end() && entry->second.Loaded == 1;
            },
            std::chrono::seconds(30));
        return ok && !failed_ ? 1 : 0;
    }
    void OnLoginStatus(int state, int, const std::string&) override {
        failed_ = failed_ || state == tradeKit::LOGIN_NOTE_FAILED ||
                  state == tradeKit::LOGIN_NOTE_REFUSED;
        done_ = done_ || state == tradeKit::LOGIN_NOTE_DONE;
    }

private:
    std::string user_;
    bool failed_ = false;
    bool done_ = false;
};

}  // namespace clientTest
