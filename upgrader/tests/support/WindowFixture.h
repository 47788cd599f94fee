// The upgrader's hidden window in the test's process (offscreen): a scratch runtime folder per test
// for the lock files and sockets, the hooks of boxes and links captured, and an installer and a
// download step that record their calls. WindowHarness serves any fixture; WindowFixture is the
// plain one.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "upgrader/CommandLine.h"
#include "upgrader/InstallOutcome.h"
#include "upgrader/UpdateState.h"
#include "upgrader/UpdaterWindow.h"

namespace upgraderTest {

inline constexpr char kTitle[] = "岫澜期货交易系统";

class WindowHarness {
public:
    WindowHarness();
    ~WindowHarness();

    upgrader::UpdaterWindow& Window();
    // Runs the window thread's pending work.
    static void Pump();
    // Pumps until the download thread has ended.
    void WaitForDownload();

    upgrader::UpdateState state_;
    std::string folder_;
    int installs_ = 0;
    upgrader::InstallOutcome outcome_ = upgrader::InstallOutcome::kStarted;
    std::vector<std::string> prompts_;  // "caption: text"
    std::vector<std::string> opened_;   // the addresses handed to the browser
    std::atomic<int> downloads_{0};     // runs of the download thread's body
    std::atomic<bool> download_ok_{true};

private:
    std::unique_ptr<upgrader::UpdaterWindow> window_;
};

class WindowFixture : public testing::Test, public WindowHarness {};

}  // namespace upgraderTest
