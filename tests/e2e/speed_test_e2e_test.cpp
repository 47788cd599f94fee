// The server speed test against the simulated real-time server: the running latency estimate of
// an injected ping delay, failures, stopping a run in the middle of a round, the thread cap and
// the module's release ending every run.
#include <gtest/gtest.h>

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

TEST_F(SpeedTestE2E, ReportsTheRunningEstimateOfTheInjectedLatency) {
    constexpr int kDelayMs = 80;
    auto server = StartSim("realtime_server.py", {"--ping-delay", std::to_string(kDelayMs)});
    ASSERT_TRUE(server);
    CReports reports;
    auto test = MakeTest(server->Port(), &reports);
    ASSERT_NE(test->Start(), 0);
    ASSERT_TRUE(WaitFor([&] { return reports.Finished(); }));
    EXPECT_EQ(reports.Results(), (std::vector<int>{SPEED_SAMPLE, SPEED_REPLY, SPEED_REPLY,
                                                   SPEED_REPLY, SPEED_FINISHED}));
    EXPECT_EQ(reports.UserData(), 31);
    SSpeedTestResult result;
    test->GetResult(&result);
    EXPECT_EQ(result.RunState, 2);
    EXPECT_EQ(result.ConnState, 0);
    // Connection sample c (about 0 on loopback), then three rounds of (D + estimate) / 2: the
    // estimate is 7/8 D + c/8. Scheduling on a loaded machine can only add to what is measured, so
    // the estimate is never below that and, on a busy test machine, a little above.
    EXPECT_GE(result.LatencyMs, kDelayMs * 7 / 8 - 2);
    EXPECT_LE(result.LatencyMs, kDelayMs * 7 / 8 + 15);
    // The pings were well formed, each answered by the server.
    const auto pings = server->Records("request");
    ASSERT_GE(pings.size(), 3u);
    EXPECT_EQ(pings[0]["code"].asInt(), 10);
    EXPECT_EQ(pings[0]["errors"].size(), 0u) << pings[0].toStyledString();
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
    EXPECT_LT(Clock::now() - before, std::chrono::milliseconds(1000));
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
