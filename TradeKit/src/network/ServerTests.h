// The server speed tests of the user interface: one run at a time, each server tested once. Each
// run has its number, which travels with the tests' reports; the listener is held by a weak tie
// that its destruction breaks. A report of an earlier run, or of a run whose listener is gone, is
// dropped; each server's result is reported once, when its test has ended.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "TradeKit/records/ServerAddr.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/SafObj.h"
#include "qvEngine/nodes/CNetSpeedTest.h"

namespace tradeKit {

class IServerConnectTestListener;

class ServerTests {
public:
    explicit ServerTests(qvEngine::MessageMgr& dispatcher) : dispatcher_(dispatcher) {}
    // Stops every test.
    ~ServerTests();
    ServerTests(const ServerTests&) = delete;
    ServerTests& operator=(const ServerTests&) = delete;

    void Start(const std::vector<SServerAddr>& servers, IServerConnectTestListener* listener);
    // Stops and deletes every test; the run's reports still on their way are dropped.
    void Stop();
    // A report of a test (MSG_SERVER_TEST): the run number and an ESpeedTestResult.
    void OnReport(uintptr_t run, intptr_t result);

    size_t Running() const { return tests_.size(); }
    int Run() const { return run_; }

private:
    // Ordered by port, then host.
    struct ByPortThenHost {
        bool operator()(const SServerAddr& a, const SServerAddr& b) const {
            return std::tie(a.Port, a.Host) < std::tie(b.Port, b.Host);
        }
    };
    using TestMap = std::map<SServerAddr, std::unique_ptr<CNetSpeedTest>, ByPortThenHost>;

    IServerConnectTestListener* LiveListener() const;
    void ReleaseTie();

    qvEngine::MessageMgr& dispatcher_;
    TestMap tests_;
    int run_ = 0;
    IServerConnectTestListener* listener_ = nullptr;
    // The observer the listener holds for this run: gone once the listener is destroyed.
    qvEngine::RefPtr<qvEngine::RefBridge> tie_;
    std::set<SServerAddr, ByPortThenHost> reported_;
    bool finished_ = false;
};

}  // namespace tradeKit
