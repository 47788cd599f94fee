// The speed tests of one network node: the node makes them and the callers own them, but the group
// keeps every run's thread, so that none outlives the module. Release stops every run (its thread
// has ended on return) and refuses new runs until Open; the number of test threads running at once
// has a cap, whatever the server lists hold.
//
// A run's thread is joined by the test that started it (Stop, a new Start, its deletion) unless
// that call comes from the run's own thread (its result observer): then the thread stays with the
// group, ends once the observer returns, and is joined by the next launch or by Release.
//
// Open, Release and MakePing run on the main thread; the rest is safe from any thread.
#pragma once

#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "qvEngine/nodes/CNetSpeedTest.h"

namespace qvNet {

constexpr int kMaxSpeedTestThreads = kSpeedTestThreadCap;

// What one run shares with the test that started it; it lives as long as either needs it.
struct SSpeedRunState {
    SSpeedRunState() = default;
    SSpeedRunState(const SSpeedRunState&) = delete;
    SSpeedRunState& operator=(const SSpeedRunState&) = delete;
    ~SSpeedRunState() {
        if (StopFd >= 0) {
            close(StopFd);
        }
    }
    void RequestStop() const;
    bool OnRunThread() const { return ThreadId.load() == std::this_thread::get_id(); }

    std::atomic<int> ConnState{1};
    std::atomic<int> LatencyMs{-1};
    std::atomic<int> RunState{0};
    // The test went away or started a new run from this run's observer: nothing more is reported.
    std::atomic<bool> Silenced{false};
    std::atomic<bool> Ended{false};  // the thread is past its last report
    std::atomic<std::thread::id> ThreadId{};
    int StopFd = -1;  // eventfd: readable once a stop was asked for
};

class CSpeedTestGroup {
public:
    explicit CSpeedTestGroup(int maxThreads = kMaxSpeedTestThreads) : maxThreads_(maxThreads) {}
    ~CSpeedTestGroup();
    CSpeedTestGroup(const CSpeedTestGroup&) = delete;
    CSpeedTestGroup& operator=(const CSpeedTestGroup&) = delete;

    // The ping frame of a run, built when it starts (the session values of that moment).
    void Open(std::function<std::string()> pingSource);
    void Release();
    bool IsOpen() const { return open_; }
    std::string MakePing() const { return pingSource_ ? pingSource_() : std::string(); }

    // A thread may start: false at the cap. Every true is matched by one ThreadEnded.
    bool TryStartThread();
    void ThreadEnded();
    int RunningThreads() const { return running_.load(); }

    // Runs body on a new thread kept by the group; false when no thread could be started.
    bool Launch(std::shared_ptr<SSpeedRunState> run, std::function<void()> body);
    // Waits for the run's thread to end, unless called on that thread.
    void Join(const SSpeedRunState* run);

private:
    struct SRunThread {
        std::shared_ptr<SSpeedRunState> Run;
        std::thread Thread;
    };
    static void JoinAll(std::vector<SRunThread> threads);

    const int maxThreads_;
    std::atomic<int> running_{0};
    std::atomic<bool> open_{false};
    std::function<std::string()> pingSource_;
    std::mutex mutex_;
    std::vector<SRunThread> threads_;
};

}  // namespace qvNet
