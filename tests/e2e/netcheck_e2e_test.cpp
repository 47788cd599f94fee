// The network checker end to end on loopback: its dialog probing listeners and closed ports named
// on a board, tracing through the traceroute stand-in (first on PATH under ctest), the client's
// board writer working during a check, and the simulated broker's board.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Board.h"
#include "BrokerProcess.h"
#include "DialogDriver.h"
#include "qvEngine/NetCheckLog.h"

namespace {

using netcheck_test::Board;
using netcheck_test::DialogDriver;
using netcheck_test::HopLine;
using netcheck_test::Listener;
using netcheck_test::ReadFile;
using netcheck_test::StandinRun;
using netcheck_test::WriteFile;

const std::string kBanner =
    "************************************网络检测打印************************************";
const char kFailed[] = "网络检测完毕，您的网络异常！";
const char kPassed[] = "网络检测完毕，您的网络正常！";

std::string Line(const std::string& name, const std::string& host, int port) {
    return name + "--" + host + ":" + std::to_string(port);
}

class NetCheckE2E : public ::testing::Test {
protected:
    std::string folder_ = netcheck_test::ScratchFolder();
    std::string log_ = folder_ + "/NetCheck.log";
};

TEST_F(NetCheckE2E, AFailingThenAPassingCheck) {
    Listener open;
    Listener closedA(false);
    Listener closedB(false);
    const std::vector<std::string> head = {
        kBanner,
        Line("认证服务器", "127.0.0.1", closedA.Port()),  // replaced by the last line below
        Line("交易服务器", "127.0.0.1", closedA.Port()),
        Line("行情认证服务器", "localhost", open.Port()),
        Line("实时行情(TCP)", "127.0.0.1", closedB.Port()),
        Line("查询服务器", "127.0.0.1", open.Port()),
        Line("行情下载", "localhost", closedB.Port()),
        Line("认证服务器", "127.0.0.1", open.Port()),
    };
    WriteFile(log_, Board(head) + netcheck::kSeparator + "\r\n old trace output\r\n");
    StandinRun standin(folder_);
    DialogDriver driver(folder_);
    EXPECT_EQ(driver.Dialog().Targets().size(), 6u);
    EXPECT_FALSE(driver.CopyEnabled());

    driver.Check();
    // Probed in the names' byte order, newest row first.
    EXPECT_EQ(driver.Rows(), (std::vector<std::string>{"认证服务器 正常", "行情认证服务器 正常",
                                                       "行情下载 异常", "查询服务器 正常",
                                                       "实时行情(TCP) 异常", "交易服务器 异常"}));
    EXPECT_EQ(driver.Status(), kFailed);
    EXPECT_EQ(driver.Progress(), 900);
    EXPECT_TRUE(driver.CopyEnabled());
    // Two names on 127.0.0.1 give one trace; the name is traced as it is written.
    const std::vector<Json::Value> runs = standin.Runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0]["args"], netcheck_test::TracerArgs("127.0.0.1"));
    EXPECT_EQ(runs[1]["args"], netcheck_test::TracerArgs("localhost"));
    const std::string trace =
        "traceroute to 127.0.0.1 (127.0.0.1), 30 hops max, 60 byte packets\n" +
        HopLine("127.0.0.1", 1) + HopLine("127.0.0.1", 2) + HopLine("127.0.0.1", 3) +
        "traceroute to localhost (localhost), 30 hops max, 60 byte packets\n" +
        HopLine("localhost", 1) + HopLine("localhost", 2) + HopLine("localhost", 3);
    // The earlier trace output is cut at the separator line.
    EXPECT_EQ(ReadFile(log_), Board(head) + netcheck::kSeparator + "\r\n" + trace);

    closedA.Listen();
    closedB.Listen();
    driver.Check();
    EXPECT_EQ(driver.Rows(), (std::vector<std::string>{"认证服务器 正常", "行情认证服务器 正常",
                                                       "行情下载 正常", "查询服务器 正常",
                                                       "实时行情(TCP) 正常", "交易服务器 正常"}));
    EXPECT_EQ(driver.Status(), kPassed);
    EXPECT_EQ(driver.Progress(), 900);
    EXPECT_EQ(standin.Runs().size(), 2u);
    EXPECT_EQ(ReadFile(log_), Board(head) + netcheck::kSeparator + "\r\n");
}

TEST_F(NetCheckE2E, NoTargets) {
    WriteFile(log_, Board({kBanner, "交易服务器--10.0.0.1", "--10.0.0.1:7001"}));
    DialogDriver driver(folder_);
    driver.Check();
    EXPECT_EQ(driver.Status(), "未发现IP记录");
    EXPECT_EQ(driver.Progress(), 900);
    EXPECT_TRUE(driver.Rows().empty());
    EXPECT_FALSE(driver.CopyEnabled());
}

struct STracerCase {
    const char* mode;
    std::string program;
    int limit;  // seconds
    std::vector<std::string> prompts;
    std::string logged;  // found in the log after the check
};

// Whatever the tracer does, the check goes on to its end.
TEST_F(NetCheckE2E, TheTracerNeverEndingFailingOrMissing) {
    const std::vector<STracerCase> cases = {
        {"hang", "traceroute", 1, {}, netcheck::TimeLimitLine(1)},
        {"", "qv-no-such-tracer", 300, {"Error On CreateProcess()!"}, netcheck::kSeparator},
        {"fail", "traceroute", 300, {}, "traceroute: unknown host 127.0.0.1\n"},
    };
    for (const STracerCase& c : cases) {
        Listener closed(false);
        WriteFile(log_, Board({kBanner, Line("交易服务器", "127.0.0.1", closed.Port())}));
        StandinRun standin(netcheck_test::ScratchFolder(), c.mode);
        netcheck::SCheckOptions options;
        options.Capture.Program = c.program;
        options.Capture.TimeLimitSeconds = c.limit;
        DialogDriver driver(folder_, options);
        driver.Start();
        netcheck_test::PumpUntil([&] { return driver.Status() == kFailed; });
        EXPECT_EQ(driver.Rows(), std::vector<std::string>{"交易服务器 异常"}) << c.mode;
        EXPECT_EQ(driver.Prompts(), c.prompts) << c.mode;
        EXPECT_NE(ReadFile(log_).find(c.logged), std::string::npos) << c.mode;
    }
}

// The client's writer sets a board line while a trace is appended: with both on the board lock,
// no block of the trace is lost to the writer's rename.
TEST_F(NetCheckE2E, ABoardLineWrittenDuringATraceLosesNothing) {
    constexpr int kHops = 400;
    Listener closed(false);
    WriteFile(log_, Board({kBanner, Line("交易服务器", "127.0.0.1", closed.Port())}));
    StandinRun standin(folder_, "slow", kHops, 0.001);
    DialogDriver driver(folder_);
    qvEngine::CNetCheckLog writer(folder_);
    std::atomic<bool> over{false};
    int written = 0;
    std::thread client([&] {
        while (!over) {
            writer.Report(5, "查询服务器--127.0.0.1:%d", 1000 + written++);
        }
    });
    driver.Check();
    over = true;
    client.join();
    const std::string log = ReadFile(log_);
    std::string hops;
    for (int n = 1; n <= kHops; ++n) {
        hops += HopLine("127.0.0.1", n);
    }
    EXPECT_NE(log.find(hops), std::string::npos);
    EXPECT_NE(log.find("查询服务器--127.0.0.1:" + std::to_string(1000 + written - 1) + "\r\n"),
              std::string::npos);
    EXPECT_GT(written, 1);
}

// NetCheck on the board the simulated broker writes into a client root: every server answers.
TEST_F(NetCheckE2E, TheBrokersServersAreAllReachable) {
    std::string error;
    auto broker = qvsim::CBrokerProcess::Start(folder_, &error);
    ASSERT_TRUE(broker) << error;
    StandinRun standin(folder_);
    DialogDriver driver(folder_ + "/log");
    EXPECT_EQ(driver.Dialog().Targets().size(), 6u);
    driver.Check();
    EXPECT_EQ(driver.Status(), kPassed);
    EXPECT_EQ(driver.Rows(), (std::vector<std::string>{"认证服务器 正常", "行情认证服务器 正常",
                                                       "行情下载 正常", "查询服务器 正常",
                                                       "实时行情(TCP) 正常", "交易服务器 正常"}));
    EXPECT_TRUE(standin.Runs().empty());
    broker->Stop();
}

}  // namespace
