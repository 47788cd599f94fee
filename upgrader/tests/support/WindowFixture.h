// The upgrader's hidden window in the test's process (offscreen): a scratch runtime folder per test
// for the lock files and sockets, the hooks of boxes and links captured, and an installer that
// records its calls.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

#include "upgrader/CommandLine.h"
#include "upgrader/InstallOutcome.h"
#include "upgrader/UpdateState.h"
#include "upgrader/UpdaterWindow.h"

namespace upgraderTest {

inline constexpr char kTitle[] = "岫澜期货交易系统";

class WindowFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    upgrader::UpdaterWindow& Window();
    // Runs the window thread's pending work.
    static void Pump();

    upgrader::UpdateState state_;
    std::string folder_;
    int installs_ = 0;
    upgrader::InstallOutcome outcome_ = upgrader::InstallOutcome::kStarted;
    std::vector<std::string> prompts_;  // "caption: text"
    std::vector<std::string> opened_;   // the addresses handed to the browser

private:
    std::unique_ptr<upgrader::UpdaterWindow> window_;
};

}  // namespace upgraderTest
