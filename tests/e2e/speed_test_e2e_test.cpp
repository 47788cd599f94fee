// The server speed test against the simulated real-time server: the running latency estimate of
// an injected ping delay, failures, stopping a run in the middle of a round, the thread cap and
// the module's release ending every run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "LoopWait.h"
#include "SimProcess.h"
#include "SocksTestSupport.h"
#include "qvEngine/MandatoryInfo.h"
#include "qvEngine/MessageMgr.h"
#include "speedtest/NTSyncTcpFunc.h"
#include "speedtest/PingFrame.h"

namespace {

using Clock = std::chrono::steady_clock;

// Reports arrive on the test's thread.
class CReports : public CNetSpeedTest::IResult {
public:
    // Deleted through this class by tests that derive their own reports from it.
    virtual ~CReports() = default;
    void OnResult(int userData, int result) override {
        std::lock_guard<std::mutex> lock(mutex_);
        results_.push_back(result);
        userData_ = userData;
    }
    std::vector<int> Results() {
        std::lock_guard<std::mutex> lock(mutex_);
        return results_;
    }
    bool Finished() {
        const std::vector<int> r = Results();
        return !r.empty() && r.back() == SPEED_FINISHED;
    }
    bool Has(int result) {
        for (int r : Results()) {
            if (r == result) {
                return true;
            }
        }
        return false;
    }
    int UserData() {
        std::lock_guard<std::mutex> lock(mutex_);
        return userData_;
    }

private:
    std::mutex mutex_;
    std::vector<int> results_;
    int userData_ = -1;
};

class SpeedTestE2E : public ::testing::Test {
protected:
    void SetUp() override {
        group_ = std::make_shared<qvNet::CSpeedTestGroup>();
        group_->Open([] {
            SMandatoryInfo info;
            info.SessionId = 7;
            info.InvestorId = 4242;
            info.SessionKey = "sess-key";
            return qvNet::BuildSpeedTestPing(info);
        });
    }

    std::unique_ptr<NTSyncTcpFunc> MakeTest(int port, CReports* reports) {
        auto test = std::make_unique<NTSyncTcpFunc>(group_);
        test->SetServer({"127.0.0.1", port});
        test->SetUserData(31);
        test->SetResultObserver(reports);
        return test;
    }

    static bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (Clock::now() > end) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    std::shared_ptr<qvNet::CSpeedTestGroup> group_;
};

TEST_F(SpeedTestE2E, ReportsTheRunningEstimateOfTheRoundTimes) {
    // The three rounds take D, 0, 0 or 0, 0, D (plus what the machine adds). With the running
    // estimate e = (sample + e) / 2 after a connection sample of about 0, the first gives D/8 and
    // the second D/2; the last sample alone would give 0 and D, a plain mean D/3 both times. A
    // busy machine only adds to every sample: the bounds below are lower bounds, or differences
    // with a margin of D/4 either way.
    constexpr int kD = 800;
    struct SCase {
        const char* Delays;
        int Weight;  // the estimate is at least D / Weight
    };
    const SCase cases[] = {{"800,0,0", 8}, {"0,0,800", 2}};
    int estimates[2] = {};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].Delays);
        auto server = StartSim("realtime_server.py", {"--ping-delays", cases[i].Delays});
        ASSERT_TRUE(server);
        CReports reports;
        auto test = MakeTest(server->Port(), &reports);
        ASSERT_NE(test->Start(), 0);
        ASSERT_TRUE(WaitFor([&] { return reports.Finished(); }, 10000));
        EXPECT_EQ(reports.Results(), (std::vector<int>{SPEED_SAMPLE, SPEED_REPLY, SPEED_REPLY,
                                                       SPEED_REPLY, SPEED_FINISHED}));
        EXPECT_EQ(reports.UserData(), 31);
        SSpeedTestResult result;
        test->GetResult(&result);
        EXPECT_EQ(result.RunState, 2);
        EXPECT_EQ(result.ConnState, 0);
        estimates[i] = result.LatencyMs;
        EXPECT_GE(estimates[i], kD / cases[i].Weight - 2);
        // The pings were well formed, each answered by the server.
        const auto pings = server->Records("request");
        ASSERT_GE(pings.size(), 3u);
        EXPECT_EQ(pings[0]["code"].asInt(), 10);
        EXPECT_EQ(pings[0]["errors"].size(), 0u) << pings[0].toStyledString();
    }
    // D/2 - D/8 = 3D/8 apart: not 0 (a mean) and not D (the last sample alone).
    EXPECT_GT(estimates[1] - estimates[0], kD / 8);
    EXPECT_LT(estimates[1] - estimates[0], kD * 5 / 8);
}

TEST_F(SpeedTestE2E, FailuresEndTheRunWithFailedThenFinished) {
    auto silent = StartSim("realtime_server.py", {"--drop-acks", "100"});
    ASSERT_TRUE(silent);
    // A port nobody listens on: bind one and close it again.
    int closedPort = 0;
    {
        auto gone = StartSim("tcp_echo.py");
        ASSERT_TRUE(gone);
        closedPort = gone->Port();
    }
    struct SCase {
        const char* Name;
        int Port;
        std::vector<int> Expected;
        int ConnState;
    };
    const SCase cases[] = {
        {"refused", closedPort, {SPEED_FAILED, SPEED_FINISHED}, 2},
        {"never answers", silent->Port(), {SPEED_SAMPLE, SPEED_FAILED, SPEED_FINISHED}, 0},
        {"bad address", 0, {SPEED_FINISHED}, 2},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        CReports reports;
        auto test = MakeTest(c.Port, &reports);
        test->SetRoundTimeoutMs(150);
        test->Start();
        ASSERT_TRUE(WaitFor([&] { return reports.Finished(); }));
        EXPECT_EQ(reports.Results(), c.Expected);
        SSpeedTestResult result;
        test->GetResult(&result);
        EXPECT_EQ(result.ConnState, c.ConnState);
        EXPECT_EQ(result.RunState, 2);
    }
}

TEST_F(SpeedTestE2E, StopInTheMiddleOfARoundJoinsTheThreadPromptly) {
    auto server = StartSim("realtime_server.py", {"--ping-delay", "5000"});
    ASSERT_TRUE(server);
    CReports reports;
    auto test = MakeTest(server->Port(), &reports);
    ASSERT_NE(test->Start(), 0);
    ASSERT_TRUE(WaitFor([&] { return reports.Has(SPEED_SAMPLE); }));
    const auto before = Clock::now();
    test->Stop();
    // Well before the 5000 ms answer, however busy the machine.
    EXPECT_LT(Clock::now() - before, std::chrono::milliseconds(4000));
    EXPECT_EQ(reports.Results(), (std::vector<int>{SPEED_SAMPLE, SPEED_FAILED, SPEED_FINISHED}));
    SSpeedTestResult result;
    test->GetResult(&result);
    EXPECT_EQ(result.RunState, 2);
    // Started again on the same object, then deleted in the middle of the run.
    ASSERT_NE(test->Start(), 0);
    ASSERT_TRUE(WaitFor([&] { return reports.Results().size() >= 4; }));
    test.reset();
    EXPECT_TRUE(reports.Finished());
    EXPECT_EQ(group_->RunningThreads(), 0);
}

// The observer stops, starts again or deletes its test while the test's thread calls it: the
// thread must not wait for itself, and the run ends once the observer returns.
TEST_F(SpeedTestE2E, TheObserverMayStopRestartOrDeleteItsTest) {
    auto server = StartSim("realtime_server.py", {"--ping-delay", "5000"});
    ASSERT_TRUE(server);
    enum class EAction { kStop, kStart, kDelete };
    struct SCase {
        const char* Name;
        EAction Action;
        int At;                 // the report that triggers the action (once)
        std::vector<int> Seen;  // every report the observer hears, in order
    };
    const SCase cases[] = {
        {"stop at the sample",
         EAction::kStop,
         SPEED_SAMPLE,
         {SPEED_SAMPLE, SPEED_FAILED, SPEED_FINISHED}},
        // The run ended by the new start says nothing more; the new one is stopped by the test.
        {"start at the sample",
         EAction::kStart,
         SPEED_SAMPLE,
         {SPEED_SAMPLE, SPEED_SAMPLE, SPEED_FAILED, SPEED_FINISHED}},
        {"start at the end",
         EAction::kStart,
         SPEED_FINISHED,
         {SPEED_SAMPLE, SPEED_FAILED, SPEED_FINISHED, SPEED_SAMPLE, SPEED_FAILED, SPEED_FINISHED}},
        {"delete at the sample", EAction::kDelete, SPEED_SAMPLE, {SPEED_SAMPLE}},
        {"delete at the end",
         EAction::kDelete,
         SPEED_FINISHED,
         {SPEED_SAMPLE, SPEED_FAILED, SPEED_FINISHED}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        struct SActor : CReports {
            void OnResult(int userData, int result) override {
                CReports::OnResult(userData, result);
                if (result != at || done.exchange(true)) {
                    return;
                }
                switch (action) {
                    case EAction::kStop:
                        test->Stop();
                        break;
                    case EAction::kStart:
                        test->Start();
                        break;
                    case EAction::kDelete:
                        delete test;
                        break;
                }
                acted = true;
            }
            NTSyncTcpFunc* test = nullptr;
            EAction action = EAction::kStop;
            int at = 0;
            std::atomic<bool> done{false};
            std::atomic<bool> acted{false};
        } actor;
        actor.action = c.Action;
        actor.at = c.At;
        auto owned = MakeTest(server->Port(), &actor);
        owned->SetRoundTimeoutMs(300);
        actor.test = c.Action == EAction::kDelete ? owned.release() : owned.get();
        ASSERT_NE(actor.test->Start(), 0);
        ASSERT_TRUE(WaitFor([&] { return actor.acted.load(); }));
        if (c.Action == EAction::kStart && c.At == SPEED_SAMPLE) {
            ASSERT_TRUE(WaitFor([&] { return actor.Results().size() >= 2; }));
            owned->Stop();  // the second run, from the owner's thread
        }
        ASSERT_TRUE(WaitFor([&] { return group_->RunningThreads() == 0; }));
        if (owned) {
            ASSERT_TRUE(WaitFor([&] { return actor.Results().size() >= c.Seen.size(); }));
            owned.reset();
        }
        group_->Release();  // joins what the observer's calls left running
        EXPECT_EQ(actor.Results(), c.Seen);
        group_->Open([] { return qvNet::BuildSpeedTestPing(SMandatoryInfo{}); });
    }
}

TEST_F(SpeedTestE2E, ThreadsHaveACapAndReleaseEndsEveryRun) {
    auto server = StartSim("realtime_server.py", {"--ping-delay", "5000"});
    ASSERT_TRUE(server);
    std::vector<std::unique_ptr<CReports>> reports;
    std::vector<std::unique_ptr<NTSyncTcpFunc>> tests;
    for (int i = 0; i <= qvNet::kMaxSpeedTestThreads; ++i) {
        reports.push_back(std::make_unique<CReports>());
        tests.push_back(MakeTest(server->Port(), reports.back().get()));
    }
    for (int i = 0; i < qvNet::kMaxSpeedTestThreads; ++i) {
        EXPECT_NE(tests[i]->Start(), 0);
    }
    EXPECT_EQ(group_->RunningThreads(), qvNet::kMaxSpeedTestThreads);
    // One more than the cap: refused at once, and told so.
    EXPECT_EQ(tests.back()->Start(), 0);
    EXPECT_EQ(reports.back()->Results(), std::vector<int>{SPEED_FINISHED});

    group_->Release();
    EXPECT_EQ(group_->RunningThreads(), 0);
    for (size_t i = 0; i + 1 < tests.size(); ++i) {
        EXPECT_TRUE(reports[i]->Finished());
        SSpeedTestResult result;
        tests[i]->GetResult(&result);
        EXPECT_EQ(result.RunState, 2);
    }
    // Once released, nothing starts.
    CReports late;
    auto after = MakeTest(server->Port(), &late);
    EXPECT_EQ(after->Start(), 0);
    EXPECT_EQ(late.Results(), std::vector<int>{SPEED_FINISHED});
}

TEST_F(SpeedTestE2E, ReportsByMessageReachTheMainLoop) {
    auto server = StartSim("realtime_server.py");
    ASSERT_TRUE(server);
    struct SListener : qvEngine::MsgObserver {
        int OnMessage(unsigned, uintptr_t wParam, intptr_t lParam) override {
            got.push_back({static_cast<int>(wParam), static_cast<int>(lParam)});
            return 1;
        }
        std::vector<std::pair<int, int>> got;
    } listener;
    qvEngine::MessageMgr::Instance()->Reg(&listener, MSG_SERVER_TEST);
    auto test = std::make_unique<NTSyncTcpFunc>(group_);
    test->SetServer({"127.0.0.1", server->Port()});
    test->SetUserData(5);
    test->SetResultMsg(MSG_SERVER_TEST);
    ASSERT_NE(test->Start(), 0);
    EXPECT_TRUE(qvsim::RunLoopUntil(
        [&] { return !listener.got.empty() && listener.got.back().second == SPEED_FINISHED; }));
    qvEngine::MessageMgr::Instance()->UnReg(&listener);
    ASSERT_EQ(listener.got.size(), 5u);
    EXPECT_EQ(listener.got.front(), (std::pair<int, int>{5, SPEED_SAMPLE}));
}

}  // namespace
