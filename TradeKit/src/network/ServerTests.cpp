#include "ServerTests.h"

#include <utility>

#include "../nodes/Nodes.h"
#include "TradeKit/NetStatus.h"
#include "qvEngine/Observer.h"
#include "qvEngine/nodes/qvNetwork.h"

namespace tradeKit {
namespace {

// What a listener holds for a run of server tests: nothing but its life.
class ServerTestTie : public qvEngine::IObserver {};

struct SFinishedTest {
    SServerAddr Server;
    int LatencyMs;
};

}  // namespace

ServerTests::~ServerTests() {
    Stop();
}

void ServerTests::ReleaseTie() {
    if (tie_ && tie_->target() != nullptr) {
        delete tie_->target();  // the listener's entry sees it gone
    }
    tie_ = nullptr;
    listener_ = nullptr;
}

IServerConnectTestListener* ServerTests::LiveListener() const {
    return tie_ && tie_->target() != nullptr ? listener_ : nullptr;
}

void ServerTests::Stop() {
    ++run_;
    TestMap tests = std::move(tests_);
    tests_.clear();
    for (auto& [server, test] : tests) {
        test->Stop();
        test.reset();
    }
    ReleaseTie();
    reported_.clear();
    finished_ = false;
}

void ServerTests::Start(const std::vector<SServerAddr>& servers,
                        IServerConnectTestListener* listener) {
    Stop();
    if (listener != nullptr) {
        auto* tie = new ServerTestTie();
        listener->addObserver(tie);
        tie_ = tie->bridge();
        listener_ = listener;
    }
    qvNetwork* network = NetworkNode("StartServerTest");
    for (const SServerAddr& server : servers) {
        if (network == nullptr || tests_.size() >= static_cast<size_t>(kSpeedTestThreadCap)) {
            break;
        }
        if (tests_.count(server) != 0) {
            continue;  // listed twice: tested once
        }
        std::unique_ptr<CNetSpeedTest> test(network->CreateSpeedTest());
        if (!test) {
            continue;
        }
        test->SetServer(::SServerAddr{server.Host, server.Port});
        test->SetUserData(run_);
        test->SetResultMsg(static_cast<int>(MSG_SERVER_TEST));
        CNetSpeedTest* started = test.get();
        tests_.emplace(server, std::move(test));
        started->Start();
    }
    if (tests_.empty()) {
        // Nothing to wait for: the run finishes from the loop, as a run with tests would.
        dispatcher_.Post(MSG_SERVER_TEST, static_cast<uintptr_t>(run_), SPEED_FINISHED);
    }
}

void ServerTests::OnReport(uintptr_t run, intptr_t result) {
    if (run != static_cast<uintptr_t>(run_) || finished_) {
        return;  // an earlier run's
    }
    if (result != SPEED_FINISHED && result != SPEED_REPLY) {
        return;
    }
    std::vector<SFinishedTest> ended;
    for (auto& [server, test] : tests_) {
        if (reported_.count(server) != 0) {
            continue;
        }
        SSpeedTestResult state;
        test->GetResult(&state);
        if (state.RunState == 2) {
            ended.push_back({server, state.LatencyMs});
        }
    }
    const int thisRun = run_;
    for (const SFinishedTest& test : ended) {
        IServerConnectTestListener* listener = LiveListener();
        if (listener == nullptr || run_ != thisRun) {
            return;
        }
        reported_.insert(test.Server);
        listener->OnTestResult(test.Server, test.LatencyMs);
    }
    if (run_ != thisRun || reported_.size() != tests_.size()) {
        return;
    }
    if (IServerConnectTestListener* listener = LiveListener()) {
        finished_ = true;
        listener->OnTestFinished();
    }
}

}  // namespace tradeKit
