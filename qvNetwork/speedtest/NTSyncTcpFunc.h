// NTSyncTcpFunc: the network node's server speed test (qvEngine/nodes/CNetSpeedTest.h). Each run
// is one thread with a blocking-style loop over a non-blocking socket: connect (the first
// sample), then up to three ping rounds, each waited for at most the round time-out (6000 ms),
// with the running estimate (answer time + estimate) / 2.
//
// Start, Stop, the setters and the destructor run on the thread that made the test; Stop and the
// destructor end a run and join its thread. They may also be called from the test's own result
// observer, on the run's thread: that thread is not joined (by itself) but ends once the observer
// returns; a Start or the deletion from there also silences the run it ends. The result record is
// read without waiting.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "qvEngine/nodes/CNetSpeedTest.h"
#include "speedtest/SpeedTestGroup.h"

class NTSyncTcpFunc : public CNetSpeedTest {
public:
    explicit NTSyncTcpFunc(std::shared_ptr<qvNet::CSpeedTestGroup> group);
    ~NTSyncTcpFunc() override;
    NTSyncTcpFunc(const NTSyncTcpFunc&) = delete;
    NTSyncTcpFunc& operator=(const NTSyncTcpFunc&) = delete;

    int Start() override;
    void Stop() override;
    void SetServer(const SServerAddr& server) override { server_ = server; }
    void SetUserData(int userData) override { userData_ = userData; }
    void SetResultMsg(int msg) override;
    void SetResultObserver(IResult* observer) override;
    void GetResult(SSpeedTestResult* out) override;

    // How long a round waits for the socket (tests shorten it).
    void SetRoundTimeoutMs(int ms) { roundTimeoutMs_ = ms; }

private:
    // What one run works with, copied when it starts.
    struct SRun {
        std::string Host;
        int Port = 0;
        std::string Ping;
        int UserData = 0;
        bool ByMessage = true;
        int Msg = 0;
        IResult* Observer = nullptr;
        int RoundTimeoutMs = 0;
    };

    static void Run(const SRun& run, qvNet::SSpeedRunState& state, qvNet::CSpeedTestGroup& group);
    static void Report(const SRun& run, const qvNet::SSpeedRunState& state, int result);
    // Finishes a run that never got a thread.
    int Refuse(const SRun& run);
    // Ends the current run: joined, or, from its own thread, left to end after the observer.
    void EndRun(bool silence);

    // The current or last run's state; replaced by a Start, which an observer may call on the
    // run's thread while the owner reads the result: swapped and read under stateMutex_.
    std::shared_ptr<qvNet::SSpeedRunState> CurrentState() const;

    std::shared_ptr<qvNet::CSpeedTestGroup> group_;
    mutable std::mutex stateMutex_;
    std::shared_ptr<qvNet::SSpeedRunState> state_;
    bool launched_ = false;  // state_'s run has a thread
    std::string lastPing_;
    SServerAddr server_;
    int userData_ = 0;
    bool byMessage_ = true;
    int msg_ = 0;
    IResult* observer_ = nullptr;
    int roundTimeoutMs_ = 6000;
    const unsigned createdTick_;
};
