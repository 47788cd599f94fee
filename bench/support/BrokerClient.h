// The trading library against the simulated broker, for a benchmark: a scratch program root, every
// simulated server of broker.py started with the client's side written into that root, the
// library started with InitModule and logged in through LoginServer as the UI module does.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "BrokerProcess.h"
#include "LoopWait.h"
#include "ScratchRoot.h"
#include "TradeKit/LoginSession.h"
#include "TradeKit/ModuleHost.h"
#include "TradeKit/TradeData.h"

namespace qvbench {

using Clock = std::chrono::steady_clock;

// Keeps the log-in notices with the moment each came.
class LoginNotes : public tradeKit::ILoginListener {
public:
    struct SNote {
        int State;
        std::string Text;
        Clock::time_point At;
    };
    void OnLoginStatus(int state, int, const std::string& text) override {
        notes.push_back({state, text, Clock::now()});
    }
    bool Ended() const {
        for (const SNote& note : notes) {
            if (note.State != tradeKit::LOGIN_NOTE_PROGRESS) {
                return true;
            }
        }
        return false;
    }
    bool Completed() const {
        return !notes.empty() && notes.back().State == tradeKit::LOGIN_NOTE_DONE;
    }
    // The moment of the first notice with the text; start when none came.
    Clock::time_point At(const std::string& text, Clock::time_point start) const {
        for (const SNote& note : notes) {
            if (note.Text == text) {
                return note.At;
            }
        }
        return start;
    }
    std::vector<SNote> notes;
};

class BrokerClient {
public:
    // Starts the broker; false (the benchmark skipped with the reason) when it does not come up.
    bool StartBroker(benchmark::State& state) {
        std::string error;
        broker_ = qvsim::CBrokerProcess::Start(root_.Path(), &error);
        if (broker_ == nullptr) {
            state.SkipWithError(error.c_str());
        }
        return broker_ != nullptr;
    }
    const qvsim::CBrokerProcess& Broker() const { return *broker_; }

    // LoginServer, then the loop until the log-in ended; true when it completed.
    bool LogIn(LoginNotes& notes) {
        tradeKit::LoginServer("bench_investor", "bench-password", 0, 0, &notes);
        qvsim::RunLoopUntil([&] { return notes.Ended(); }, std::chrono::seconds(60));
        return notes.Completed();
    }

private:
    ScratchRoot root_;
    std::unique_ptr<qvsim::CBrokerProcess> broker_;
};

}  // namespace qvbench
