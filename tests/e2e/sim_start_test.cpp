// How a test waits for a simulator's READY line: as long as the simulator lives, and no longer.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace {

// A python program that leaves a child of its own holding its output, then ends without READY.
constexpr const char* kEndsEarly =
    "import os, sys, time\n"
    "pid = os.fork()\n"
    "if pid == 0:\n"
    "    time.sleep(120)\n"
    "    os._exit(0)\n"
    "sys.stderr.write(str(pid))\n"
    "sys.stderr.flush()\n";

TEST(SimStart, AChildThatEndsWithoutReadyFailsWhileItsOutputLivesOn) {
    const std::string folder = testing::TempDir() + "sim_start_" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    const std::string stderrPath = folder + "/stderr";
    qvsim::SChild child;
    std::string error;
    ASSERT_TRUE(qvsim::SpawnPython({"-c", kEndsEarly}, stderrPath, &child, &error)) << error;
    std::string ready;
    std::vector<std::string> earlier;
    EXPECT_FALSE(qvsim::ReadReadyLine(child, &ready, &earlier, &error));
    EXPECT_EQ(error, "the simulator ended before its READY line");
    // The answer came from the child's end, not from the end of its output: the grandchild still
    // holds the pipe open.
    pollfd output{child.Stdout, POLLIN, 0};
    EXPECT_EQ(poll(&output, 1, 0), 0) << "the output had ended";
    const int grandchild = std::atoi(qvsim::ReadWholeFile(stderrPath).c_str());
    if (grandchild > 0) {
        kill(grandchild, SIGKILL);
    }
    qvsim::EndChild(child, std::chrono::seconds(60));
    std::filesystem::remove_all(folder);
}

}  // namespace
