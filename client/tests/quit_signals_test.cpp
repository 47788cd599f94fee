// SIGTERM and SIGINT reach the main loop through the pipe and close the newest top window (or the
// first one to come); a SIGINT the process ignored from the start stays ignored, and the earlier
// handlers come back when the watcher goes.
#include <gtest/gtest.h>

#include <QApplication>

#include <csignal>

#include "QuitSignals.h"
#include "TraderApp.h"

namespace {

void Noted(int) {}

struct SignalCase {
    const char* name;
    int signal;
    void (*int_at_start)(int);  // SIGINT's handler before the watcher is installed
    int seen;
};

class QuitSignalsTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(QuitSignalsTest, ASignalIsSeenOnceOrLeftAsItWas) {
    const SignalCase& c = GetParam();
    struct sigaction before {};
    before.sa_handler = c.int_at_start;
    sigemptyset(&before.sa_mask);
    struct sigaction saved_int {};
    struct sigaction saved_term {};
    sigaction(SIGINT, &before, &saved_int);
    struct sigaction noted {};
    noted.sa_handler = Noted;
    sigemptyset(&noted.sa_mask);
    sigaction(SIGTERM, &noted, &saved_term);
    {
        client::CQuitSignals watcher;
        ASSERT_TRUE(watcher.Install());
        EXPECT_EQ(watcher.Drain(), 0);
        raise(c.signal);
        EXPECT_EQ(watcher.Drain(), c.seen);
        EXPECT_EQ(watcher.Drain(), 0);
    }
    struct sigaction now {};
    sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, c.int_at_start);
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, &Noted);
    sigaction(SIGINT, &saved_int, nullptr);
    sigaction(SIGTERM, &saved_term, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Signals,
    QuitSignalsTest,
    ::testing::Values(SignalCase{"term", SIGTERM, Noted, 1},
                      SignalCase{"int", SIGINT, Noted, 1},
                      SignalCase{"term_while_int_ignored", SIGTERM, SIG_IGN, 1},
                      SignalCase{"int_ignored_from_the_start", SIGINT, SIG_IGN, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The quit closes the newest top window at once; before any window it waits for the first.
TEST(QuitOnSignal, ClosesTheNewestTopWindowOrTheFirstToCome) {
    client::CTraderApp app;
    int closed_first = 0;
    int closed_second = 0;
    app.CloseOnSignal(1);
    app.PushTopWindow([&] { ++closed_first; });
    EXPECT_EQ(closed_first, 0);  // queued, not from inside the push
    QApplication::processEvents();
    EXPECT_EQ(closed_first, 1);
    app.PushTopWindow([&] { ++closed_second; });
    QApplication::processEvents();
    EXPECT_EQ(closed_second, 0);  // nothing pending any more
    app.CloseOnSignal(1);
    EXPECT_EQ(closed_second, 1);
    EXPECT_EQ(closed_first, 1);
}

}  // namespace
