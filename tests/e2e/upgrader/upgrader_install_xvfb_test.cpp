// The upgrader installing a signed test installer, on an X display (Xvfb) against the simulated
// update server: a fixture client (fixture_client, named "client") holds the client's lock, the
// upgrader downloads the installer and asks, and xdotool clicks "是" as a person would. The test
// installer records the path it was started from. This process is a child subreaper, so that an
// installer started by the upgrader (which ends right after) is reaped here and counted.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <thread>

#include "FixtureClient.h"
#include "UpgraderProgram.h"
#include "Xdotool.h"

namespace upgraderTest {
namespace {

constexpr char kTitle[] = "岫澜期货交易系统";

enum class ClientEnd { kClosed, kKilled, kRunning };

struct InstallRow {
    const char* name;
    const char* mode;           // the fixture client's
    bool changedAfterDownload;  // the installer on disk is changed while the question shows
    ClientEnd client;
    bool installed;
    const char* logged;  // a line of the upgrader's log
};

void PrintTo(const InstallRow& row, std::ostream* out) {
    *out << row.name;
}

class UpgraderInstallXvfb : public UpgraderProgramSuite,
                            public testing::WithParamInterface<InstallRow> {
protected:
    void SetUp() override {
        UpgraderProgramSuite::SetUp();
        platform_ = "xcb";
        ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        // A runtime folder of the test's own, shared by the fixture client and the upgrader
        // through the environment.
        runtime_ = std::make_unique<ScratchRuntimeDir>();
        ASSERT_FALSE(runtime_->Path().empty());
        record_ = folder_ + "/installer-started";
        WriteFile(folder_ + "/installer.sh", "#!/bin/sh\necho \"$0\" > '" + record_ + "'\n");
    }
    void TearDown() override {
        UpgraderProgramSuite::TearDown();
        runtime_.reset();
    }

    // Dialog 107 of the upgrader: its window id, once it shows; empty when the upgrader ended
    // first (waits as long as the upgrader lives).
    std::string WaitForQuestion() {
        for (;;) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return {};
            }
            const std::string window = qvsim::FirstLine(qvsim::Xdotool(
                {"search", "--onlyvisible", "--pid", std::to_string(pid_), "--name", kTitle}));
            if (!window.empty()) {
                return window;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    // Clicks the middle of "是": 45 by 15 dialog units at (20, 68) of 139 by 94.
    static void ClickYes(const std::string& window) {
        std::istringstream geometry(qvsim::Xdotool({"getwindowgeometry", "--shell", window}));
        int width = 0;
        int height = 0;
        for (std::string line; std::getline(geometry, line);) {
            if (line.rfind("WIDTH=", 0) == 0) {
                width = std::stoi(line.substr(6));
            } else if (line.rfind("HEIGHT=", 0) == 0) {
                height = std::stoi(line.substr(7));
            }
        }
        ASSERT_GT(width, 0);
        ASSERT_GT(height, 0);
        const int x = width * (20 * 2 + 45) / (139 * 2);
        const int y = height * (68 * 2 + 15) / (94 * 2);
        qvsim::Xdotool(
            {"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"});
    }

    // The wait statuses of the children left once the upgrader, the server and the fixture are
    // reaped: the installers the upgrader started.
    static std::vector<int> Installers() {
        std::vector<int> statuses;
        for (;;) {
            int status = 0;
            const pid_t pid = waitpid(-1, &status, 0);
            if (pid < 0 && errno == EINTR) {
                continue;
            }
            if (pid < 0) {
                return statuses;
            }
            statuses.push_back(status);
        }
    }

    std::unique_ptr<ScratchRuntimeDir> runtime_;
    std::string record_;
};

TEST_P(UpgraderInstallXvfb, YesClosesTheClientAndStartsOnlyTheVerifiedInstaller) {
    const InstallRow& row = GetParam();
    auto server = StartServer({"--installer-file", folder_ + "/installer.sh"});
    ASSERT_TRUE(server);
    FixtureClient client;
    ASSERT_TRUE(client.Start(folder_ + "/client", row.mode));
    // The waits for the client's end never run out on a loaded machine but where the row asks:
    // the client that ignores "close" is killed after the upgrader's 1000 ms.
    env_ = {"QV_UPGRADER_KILL_WAIT_MS=3600000"};
    if (row.client != ClientEnd::kKilled) {
        env_.push_back("QV_UPGRADER_CLOSE_WAIT_MS=3600000");
    }
    Start(Argument(server->Port()));
    const std::string window = WaitForQuestion();
    ASSERT_FALSE(window.empty()) << Stderr();
    EXPECT_EQ(Letters(*server), "LUVN");
    const std::string installer = upgrader::InstallerPath(data_, "qvSetup");
    if (row.changedAfterDownload) {
        std::string bytes = ReadFile(installer);
        bytes[bytes.find("echo")] = 'E';
        WriteFile(installer, bytes);
    }
    ClickYes(window);
    EXPECT_EQ(Wait(), 0) << Stderr();
    EXPECT_NE(Stderr().find(row.logged), std::string::npos) << Stderr();

    EXPECT_EQ(client.Output().find("HEARD close") != std::string::npos,
              row.client != ClientEnd::kRunning);
    if (row.client == ClientEnd::kRunning) {
        EXPECT_TRUE(client.Running());
        kill(client.Pid(), SIGKILL);
    }
    const int clientStatus = client.Wait();
    if (row.client == ClientEnd::kClosed) {
        EXPECT_TRUE(WIFEXITED(clientStatus) && WEXITSTATUS(clientStatus) == 0) << clientStatus;
    } else if (row.client == ClientEnd::kKilled) {
        EXPECT_TRUE(WIFSIGNALED(clientStatus) && WTERMSIG(clientStatus) == SIGKILL) << clientStatus;
    }
    server.reset();

    const std::vector<int> installers = Installers();
    if (!row.installed) {
        EXPECT_TRUE(installers.empty());
        EXPECT_FALSE(Exists(record_));
        return;
    }
    ASSERT_EQ(installers.size(), 1u);
    EXPECT_TRUE(WIFEXITED(installers[0]) && WEXITSTATUS(installers[0]) == 0) << installers[0];
    // The copy in the private folder ran, not the download.
    EXPECT_EQ(ReadFile(record_), data_ + "/install/qvSetup.exe\n");
}

const InstallRow kRows[] = {
    {"ClosedCleanly", "obey", false, ClientEnd::kClosed, true, "client: closed"},
    {"IgnoresCloseAndIsKilled", "ignore", false, ClientEnd::kKilled, true, "client: killed"},
    {"NoSocketNothingInstalled", "nosocket", false, ClientEnd::kRunning, false,
     "client: no window"},
    {"ChangedOnDiskNeverStarted", "obey", true, ClientEnd::kClosed, false, "signature refused"},
};

INSTANTIATE_TEST_SUITE_P(Rows,
                         UpgraderInstallXvfb,
                         testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<InstallRow>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace upgraderTest
