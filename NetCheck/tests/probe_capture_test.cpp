// The TCP probe and the trace, against loopback listeners and the traceroute stand-in (first on
// PATH as "traceroute" under ctest).
#include <fcntl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Board.h"
#include "Capture.h"
#include "NetCheckTestSupport.h"
#include "Probe.h"
#include "StopSignal.h"

namespace netcheck {
namespace {

using netcheck_test::HopLine;
using netcheck_test::Listener;
using netcheck_test::ProcessGone;
using netcheck_test::ReadFile;
using netcheck_test::StandinRun;
using netcheck_test::WaitGone;

constexpr int kHour = 3600 * 1000;

TEST(ProbeTcp, ListenerNameAndClosedPort) {
    Listener open;
    Listener closed(false);
    const StopSignal stop;
    EXPECT_EQ(ProbeTcp("127.0.0.1", open.Port(), stop), EProbe::kReachable);
    EXPECT_EQ(ProbeTcp("localhost", open.Port(), stop), EProbe::kReachable);
    EXPECT_EQ(ProbeTcp("127.0.0.1", closed.Port(), stop), EProbe::kUnreachable);
    EXPECT_EQ(ProbeTcp("localhost", closed.Port(), stop), EProbe::kUnreachable);
}

// A listener whose backlog is full drops the SYN: the connect stays pending for the whole wait.
TEST(ProbeTcp, APendingConnectEndsAfterSixSeconds) {
    Listener full(false);
    full.ListenFull();
    const StopSignal stop;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ProbeTcp("127.0.0.1", full.Port(), stop), EProbe::kUnreachable);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kProbeWaitMs));
}

// Only the stop wakes this wait (an hour long): without it the test would hang until ctest ends it.
TEST(ProbeTcp, TheStopWakesThePendingConnect) {
    Listener full(false);
    full.ListenFull();
    StopSignal stop;
    EProbe result = EProbe::kReachable;
    std::thread probe([&] { result = ProbeTcp("127.0.0.1", full.Port(), stop, kHour); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // most likely waiting by now
    stop.Stop();
    probe.join();
    EXPECT_EQ(result, EProbe::kStopped);
}

class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = netcheck_test::ScratchFolder();
        log_ = folder_ + "/NetCheck.log";
        netcheck_test::WriteFile(log_, "head\r\n");
    }
    std::string folder_;
    std::string log_;
    StopSignal stop_;
};

TEST_F(CaptureTest, OutputIsAppendedAndTheTracerGetsOnlyItsThreeDescriptors) {
    StandinRun standin(folder_);
    // A descriptor this process leaves open across exec must not reach the tracer.
    const int leaked = open("/dev/null", O_RDONLY);
    EXPECT_EQ(RunCapture("127.0.0.1", log_, stop_, {}), ECapture::kOk);
    close(leaked);
    EXPECT_EQ(ReadFile(log_),
              "head\r\ntraceroute to 127.0.0.1 (127.0.0.1), 30 hops max, 60 byte packets\n" +
                  HopLine("127.0.0.1", 1) + HopLine("127.0.0.1", 2) + HopLine("127.0.0.1", 3));
    const std::vector<Json::Value> runs = standin.Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]["args"], netcheck_test::TracerArgs("127.0.0.1"));
    const Json::Value& fds = runs[0]["fds"];
    EXPECT_EQ(fds.getMemberNames(), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(fds["0"].asString(), "/dev/null");
    EXPECT_EQ(fds["1"].asString().rfind("pipe:", 0), 0u);
    EXPECT_EQ(fds["1"], fds["2"]);
}

struct SEndCase {
    const char* mode;
    std::string program;
    int limit;
    size_t cap;
    ECapture result;
    std::string tail;  // how the log ends
};

TEST_F(CaptureTest, EveryWayATraceEnds) {
    const std::vector<SEndCase> cases = {
        {"fail", "traceroute", 300, 1 << 20, ECapture::kOk,
         "traceroute: unknown host 127.0.0.1\n"},  // standard error on the same pipe
        {"", "qv-no-such-tracer", 300, 1 << 20, ECapture::kSpawnFailed, "head\r\n"},
        {"endless", "traceroute", 300, 10000, ECapture::kCapped, OutputCapLine(10000)},
        {"hang", "traceroute", 1, 1 << 20, ECapture::kTimeLimit, TimeLimitLine(1)},
    };
    for (const SEndCase& c : cases) {
        netcheck_test::WriteFile(log_, "head\r\n");
        StandinRun standin(netcheck_test::ScratchFolder(), c.mode);
        SCaptureOptions options;
        options.Program = c.program;
        options.TimeLimitSeconds = c.limit;
        options.OutputCap = c.cap;
        EXPECT_EQ(RunCapture("127.0.0.1", log_, stop_, options), c.result) << c.mode;
        const std::string log = ReadFile(log_);
        ASSERT_GE(log.size(), c.tail.size()) << c.mode;
        EXPECT_EQ(log.substr(log.size() - c.tail.size()), c.tail) << c.mode;
        if (c.result == ECapture::kCapped) {
            EXPECT_EQ(log.size(), 6 + c.cap + c.tail.size());
        }
        // Nothing of the tracer's process group outlives the trace.
        for (const Json::Value& run : standin.Runs()) {
            EXPECT_TRUE(ProcessGone(run["pid"].asInt())) << c.mode;
            if (run["child"].isInt()) {
                EXPECT_TRUE(WaitGone(run["child"].asInt())) << c.mode;
            }
        }
    }
}

TEST_F(CaptureTest, TheStopEndsAHangingTracerAndItsChildren) {
    StandinRun standin(folder_, "hang");
    SCaptureOptions options;
    options.TimeLimitSeconds = 3600;
    ECapture result = ECapture::kOk;
    std::thread trace([&] { result = RunCapture("127.0.0.1", log_, stop_, options); });
    while (standin.Runs().empty()) {  // the stand-in runs and has started its child
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stop_.Stop();
    trace.join();
    EXPECT_EQ(result, ECapture::kStopped);
    const Json::Value run = standin.Runs().at(0);
    EXPECT_TRUE(ProcessGone(run["pid"].asInt()));
    EXPECT_TRUE(WaitGone(run["child"].asInt()));
}

// Debian's traceroute itself, against loopback only: nothing leaves the machine.
TEST_F(CaptureTest, TheRealTracerToLoopback) {
    std::string real;
    for (const char* path : {"/usr/sbin/traceroute", "/usr/bin/traceroute"}) {
        if (access(path, X_OK) == 0) {
            real = path;
            break;
        }
    }
    ASSERT_FALSE(real.empty()) << "traceroute is not installed (scripts/install-deps.sh)";
    SCaptureOptions options;
    options.Program = real;
    EXPECT_EQ(RunCapture("127.0.0.1", log_, stop_, options), ECapture::kOk);
    EXPECT_NE(ReadFile(log_).find("traceroute to 127.0.0.1 (127.0.0.1)"), std::string::npos);
}

}  // namespace
}  // namespace netcheck
