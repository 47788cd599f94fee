// A server speed test, made by the network node (qvNetwork::CreateSpeedTest) and owned by the
// caller: it connects to one server on a thread of its own, takes the connection time as the
// first sample, then times three ping rounds, and reports each step by a posted message or a call
// of its result observer (on the test's thread).
//
// Reports, in order: SPEED_SAMPLE once connected, SPEED_REPLY per answered round (up to three),
// SPEED_FAILED at most once, and always SPEED_FINISHED last. A test whose connection cannot even
// start reports SPEED_FINISHED alone.
//
// Start, Stop and deleting the test run on one thread (the caller's). Stop and the destructor wait
// for the test's thread to end, so no report follows either. The result observer may call them too
// (on the test's thread): the run then ends once the observer returns; after a Start or the
// deletion from there the run it ended reports nothing more.
#pragma once

#include "qvEngine/ServerList.h"

// How many test threads a process runs at once, whatever the server lists hold: the network node
// refuses a run beyond it (reported as SPEED_FINISHED alone), and callers test no more servers.
inline constexpr int kSpeedTestThreadCap = 8;

enum ESpeedTestResult {
    SPEED_FAILED = 0,
    SPEED_REPLY = 1,     // an answer arrived
    SPEED_SAMPLE = 2,    // connected; the first sample is taken
    SPEED_FINISHED = 3,  // the run is over; always the last report
};

struct SSpeedTestResult {
    int ConnState = 1;   // 1 at creation, 2 while connecting, 0 once connected
    unsigned Tick = 0;   // tick count when the test was made
    int LatencyMs = -1;  // -1 until the first sample, then the running estimate
    int RunState = 0;    // 0 never started, 1 running, 2 ended
};

class CNetSpeedTest {
public:
    class IResult {
    public:
        // Called on the test's thread.
        virtual void OnResult(int userData, int result) = 0;

    protected:
        ~IResult() = default;
    };

    // Starts a run (a running one is stopped first). Nonzero when its thread started; 0 when no
    // thread could be started, which is reported as SPEED_FINISHED.
    virtual int Start() = 0;
    // Ends a run: the thread reports SPEED_FAILED and SPEED_FINISHED and has ended on return.
    virtual void Stop() = 0;
    // host is a dotted IPv4 address.
    virtual void SetServer(const SServerAddr& server) = 0;
    // Handed back with every report (0 at start).
    virtual void SetUserData(int userData) = 0;
    // Report by MessageMgr::Post(msg, userData, result) (the default, with message 0 until set).
    virtual void SetResultMsg(int msg) = 0;
    // Report by observer->OnResult(userData, result) on the test's thread; not owned.
    virtual void SetResultObserver(IResult* observer) = 0;
    virtual void GetResult(SSpeedTestResult* out) = 0;

    // Stops a running test, then frees it.
    virtual ~CNetSpeedTest();
};
