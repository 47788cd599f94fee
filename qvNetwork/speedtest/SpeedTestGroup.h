// The speed tests of one network node: the node makes them and the callers own them, but the node
// keeps count, so that no test thread outlives the module. Release stops every running test (its
// thread has ended on return) and refuses new runs until Open; the number of test threads running
// at once has a cap, whatever the server lists hold.
//
// Add, Remove, Open, Release and MakePing run on the main thread; the thread count is shared
// with the tests' threads.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "qvEngine/nodes/CNetSpeedTest.h"

class NTSyncTcpFunc;

namespace qvNet {

constexpr int kMaxSpeedTestThreads = kSpeedTestThreadCap;

class CSpeedTestGroup {
public:
    explicit CSpeedTestGroup(int maxThreads = kMaxSpeedTestThreads) : maxThreads_(maxThreads) {}
    CSpeedTestGroup(const CSpeedTestGroup&) = delete;
    CSpeedTestGroup& operator=(const CSpeedTestGroup&) = delete;

    // The ping frame of a run, built when it starts (the session values of that moment).
    void Open(std::function<std::string()> pingSource);
    void Release();
    bool IsOpen() const { return open_; }
    std::string MakePing() const { return pingSource_ ? pingSource_() : std::string(); }

    void Add(NTSyncTcpFunc* test);
    void Remove(NTSyncTcpFunc* test);

    // A thread may start: false at the cap. Every true is matched by one ThreadEnded.
    bool TryStartThread();
    void ThreadEnded();
    int RunningThreads() const { return running_.load(); }

private:
    const int maxThreads_;
    std::atomic<int> running_{0};
    bool open_ = false;
    std::function<std::string()> pingSource_;
    std::vector<NTSyncTcpFunc*> tests_;
};

}  // namespace qvNet
