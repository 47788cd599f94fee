#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "qvEngine/Check.h"
#include "qvEngine/EventLoop.h"
#include "qvEngine/ManualLoopClock.h"

using namespace std::chrono_literals;
using qvEngine::EventLoop;
using qvEngine::SetWrongThreadFatalForTesting;

namespace {

// Records each delivery as "<msg>" or the tag a timer or task was given.
class Recorder : public qvEngine::IMessageSink {
public:
    void OnPostedMessage(unsigned msg, uintptr_t, intptr_t) override {
        events.push_back(std::to_string(msg));
        if (on_message) {
            on_message(msg);
        }
    }
    std::vector<std::string> events;
    std::function<void(unsigned)> on_message;
};

bool FdReadable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

class ManualLoopTest : public ::testing::Test {
protected:
    void Tick(const char* tag) { sink_.events.push_back(tag); }
    EventLoop::TimerId AddTimer(std::chrono::milliseconds period, const char* tag) {
        return loop_.AddTimer(period, [this, tag] { Tick(tag); });
    }
    std::vector<std::string>& Events() { return sink_.events; }

    qvEngine::ManualLoopClock clock_;
    EventLoop loop_{&clock_};
    Recorder sink_;
};

using Strings = std::vector<std::string>;

TEST_F(ManualLoopTest, PostedMessagesComeFirstInOrderAndTicksWaitForAnEmptyQueue) {
    AddTimer(20ms, "A");
    clock_.Advance(25ms);
    loop_.Post(&sink_, 1, 0, 0);
    loop_.Post(&sink_, 2, 0, 0);
    // The first message posts another: the tick, already due, waits until that one is delivered.
    sink_.on_message = [&](unsigned msg) {
        if (msg == 1) {
            loop_.Post(&sink_, 3, 0, 0);
        }
    };
    EXPECT_EQ(loop_.RunReady(), 2);
    EXPECT_EQ(Events(), (Strings{"1", "2"}));
    EXPECT_EQ(loop_.RunReady(), 2);
    EXPECT_EQ(Events(), (Strings{"1", "2", "3", "A"}));
}

TEST_F(ManualLoopTest, ATickThatPostsHoldsBackTheOtherDueTimers) {
    loop_.AddTimer(10ms, [&] {
        Tick("A");
        loop_.Post(&sink_, 7, 0, 0);
    });
    AddTimer(10ms, "B");
    clock_.Advance(10ms);
    loop_.RunReady();
    EXPECT_EQ(Events(), (Strings{"A"}));
    loop_.RunReady();
    EXPECT_EQ(Events(), (Strings{"A", "7", "B"}));
}

TEST_F(ManualLoopTest, TimerPeriodsAndCoalescing) {
    AddTimer(0ms, "fast");  // raised to 10 ms
    AddTimer(30ms, "slow");
    clock_.Advance(9ms);
    loop_.RunReady();
    EXPECT_TRUE(Events().empty());
    clock_.Advance(1ms);
    loop_.RunReady();
    EXPECT_EQ(Events(), (Strings{"fast"}));

    // 95 ms late: each timer ticks once, not once per missed period, and keeps its phase.
    Events().clear();
    clock_.Advance(95ms);  // now 105
    loop_.RunReady();
    loop_.RunReady();
    EXPECT_EQ(Events(), (Strings{"fast", "slow"}));
    Events().clear();
    clock_.Advance(4ms);  // 109: nothing; "fast" is next due at 110, "slow" at 120
    loop_.RunReady();
    EXPECT_TRUE(Events().empty());
    clock_.Advance(1ms);
    loop_.RunReady();
    EXPECT_EQ(Events(), (Strings{"fast"}));
}

TEST_F(ManualLoopTest, ACancelledTimerNeverTicksEvenWhenAlreadyDue) {
    EventLoop::TimerId b = 0;
    EventLoop::TimerId self = 0;
    loop_.AddTimer(10ms, [&] {
        Tick("A");
        loop_.CancelTimer(b);  // B is due in the same step
    });
    b = AddTimer(10ms, "B");
    self = loop_.AddTimer(10ms, [&] {
        Tick("self");
        EXPECT_TRUE(loop_.CancelTimer(self));  // one-shot: stops inside its own tick
    });
    EXPECT_EQ(loop_.AddTimer(10ms, nullptr), 0u);
    clock_.Advance(50ms);
    loop_.RunReady();
    clock_.Advance(50ms);
    loop_.RunReady();
    EXPECT_EQ(Events(), (Strings{"A", "self", "A"}));
    EXPECT_FALSE(loop_.CancelTimer(self));
    EXPECT_FALSE(loop_.CancelTimer(b));
}

TEST_F(ManualLoopTest, ManyStartsAndStopsLeaveNoBacklog) {
    for (int i = 0; i < 10000; ++i) {
        loop_.CancelTimer(AddTimer(3600s, "never"));
    }
    AddTimer(10ms, "live");
    clock_.Advance(10ms);
    loop_.RunReady();
    EXPECT_EQ(Events(), (Strings{"live"}));
}

TEST_F(ManualLoopTest, NestedRunKeepsPostingOrderAndTheOuterStepResumes) {
    bool released = false;
    sink_.on_message = [&](unsigned msg) {
        if (msg == 1) {
            // A modal wait: message 2, queued before the wait began, is still delivered before 4.
            loop_.Post(&sink_, 4, 0, 0);
            EXPECT_TRUE(loop_.RunUntil([&] { return released; }, 1000ms));
        }
        if (msg == 4) {
            released = true;
        }
    };
    loop_.Post(&sink_, 1, 0, 0);
    loop_.Post(&sink_, 2, 0, 0);
    loop_.Post(&sink_, 3, 0, 0);
    loop_.RunReady();
    loop_.RunReady();
    EXPECT_EQ(Events(), (Strings{"1", "2", "3", "4"}));
}

TEST_F(ManualLoopTest, RunUntilRunsVirtualTimeWithoutSleeping) {
    int ticks = 0;
    loop_.AddTimer(1000ms, [&] { ++ticks; });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(loop_.RunUntil([] { return false; }, 10000ms));
    EXPECT_EQ(ticks, 10);
    EXPECT_TRUE(loop_.RunUntil([&] { return ticks == 13; }, 10000ms));
    EXPECT_EQ(clock_.Now().time_since_epoch(), 13000ms);
    // Less than the 13 s of virtual time that passed: nothing slept.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 13s);
}

TEST_F(ManualLoopTest, PostedTasksRunInOrderAndDroppedMessagesNeverArrive) {
    Recorder other;
    loop_.Post(&sink_, 1, 0, 0);
    loop_.PostTask([&] { Tick("task"); });
    loop_.Post(&other, 9, 0, 0);
    loop_.Post(&sink_, 2, 0, 0);
    loop_.DropPosted(&other);
    EXPECT_EQ(loop_.RunReady(), 3);
    EXPECT_EQ(Events(), (Strings{"1", "task", "2"}));
    EXPECT_TRUE(other.events.empty());
}

TEST(EventLoopTest, UndeliveredTasksAreFreedWithTheLoop) {
    auto held = std::make_shared<int>(1);
    {
        EventLoop loop;
        loop.PostTask([held] {});
        EXPECT_EQ(held.use_count(), 2);
    }
    EXPECT_EQ(held.use_count(), 1);
}

TEST(EventLoopTest, PostsFromOtherThreadsArriveInEachThreadsOrder) {
    EventLoop loop;
    constexpr int kThreads = 4;
    constexpr int kPerThread = 20000;
    std::vector<int> next(kThreads, 0);
    int out_of_order = 0;
    int delivered = 0;
    struct Sink : qvEngine::IMessageSink {
        std::function<void(unsigned, uintptr_t)> fn;
        void OnPostedMessage(unsigned msg, uintptr_t w, intptr_t) override { fn(msg, w); }
    } sink;
    sink.fn = [&](unsigned thread, uintptr_t seq) {
        out_of_order += static_cast<int>(seq) != next[thread];
        next[thread] = static_cast<int>(seq) + 1;
        ++delivered;
    };
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                loop.Post(&sink, static_cast<unsigned>(t), static_cast<uintptr_t>(i), 0);
            }
        });
    }
    EXPECT_TRUE(loop.RunUntil([&] { return delivered == kThreads * kPerThread; }, 30000ms));
    for (auto& p : posters) {
        p.join();
    }
    EXPECT_EQ(out_of_order, 0);
}

TEST(EventLoopTest, FdTurnsReadableForEveryKindOfWork) {
    EventLoop loop;
    Recorder sink;
    EXPECT_FALSE(FdReadable(loop.Fd()));

    std::thread([&] { loop.Post(&sink, 5, 0, 0); }).join();
    EXPECT_TRUE(FdReadable(loop.Fd()));
    loop.RunReady();
    EXPECT_EQ(sink.events, (Strings{"5"}));
    EXPECT_FALSE(FdReadable(loop.Fd()));

    // A timer started outside any step arms the timerfd at once.
    int ticks = 0;
    loop.AddTimer(10ms, [&] { ++ticks; });
    pollfd p{loop.Fd(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 5000), 1);
    loop.RunReady();
    EXPECT_EQ(ticks, 1);
}

// The timerfd is not disarmed for a cancelled timer nor re-armed for a later one (no system call
// per timer of a command): Fd() then turns readable once for nothing. A timer due before the armed
// time re-arms it.
TEST(EventLoopTest, FdWakesForTheEarliestTimerAndAtMostOnceForNothing) {
    EventLoop loop;
    loop.CancelTimer(loop.AddTimer(10ms, [] {}));
    pollfd p{loop.Fd(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 5000), 1);
    EXPECT_EQ(loop.RunReady(), 0);
    EXPECT_FALSE(FdReadable(loop.Fd()));

    std::vector<int> ticks;
    loop.AddTimer(60s, [&] { ticks.push_back(60); });
    loop.AddTimer(10ms, [&] { ticks.push_back(1); });
    ASSERT_EQ(poll(&p, 1, 5000), 1);
    loop.RunReady();
    EXPECT_EQ(ticks, (std::vector<int>{1}));
}

TEST(EventLoopTest, CallsOffTheLoopThreadAreRefused) {
    // The release behaviour: logged and refused.
    SetWrongThreadFatalForTesting(false);
    EventLoop loop;
    Recorder sink;
    std::thread([&] {
        EXPECT_EQ(loop.AddTimer(10ms, [] {}), 0u);
        EXPECT_EQ(loop.RunReady(), 0);
        EXPECT_FALSE(loop.RunUntil([] { return true; }, 0ms));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        EXPECT_EQ(loop.AddWatch(fds[0], EventLoop::kWatchRead, {}), 0u);
        close(fds[0]);
        close(fds[1]);
        loop.Post(&sink, 1, 0, 0);  // the one operation allowed
    }).join();
    SetWrongThreadFatalForTesting(true);
    EXPECT_EQ(loop.RunReady(), 1);
}

TEST(EventLoopDeathTest, ACallOffTheLoopThreadAbortsInTestBuilds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SetWrongThreadFatalForTesting(true);
    EXPECT_DEATH(
        {
            EventLoop loop;
            std::thread([&] { loop.AddTimer(10ms, [] {}); }).join();
        },
        "called off the loop's thread");
}

// Watches on a socket pair: a and b are the two ends.
class WatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds_), 0);
    }
    void TearDown() override {
        for (int fd : fds_) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }
    std::string ReadAll(int fd) {
        std::string got;
        char buf[256];
        ssize_t n;
        while ((n = read(fd, buf, sizeof(buf))) > 0) {
            got.append(buf, static_cast<size_t>(n));
        }
        return got;
    }

    EventLoop loop_;
    int fds_[2] = {-1, -1};
    Strings calls_;
};

TEST_F(WatchTest, ReadWriteInterestAndHangUp) {
    const EventLoop::WatchId id = loop_.AddWatch(
        fds_[0], EventLoop::kWatchRead | EventLoop::kWatchWrite,
        {[&] { calls_.push_back("read:" + ReadAll(fds_[0])); },
         [&] {
             calls_.push_back("write");
             loop_.SetWatchInterest(id, EventLoop::kWatchRead);  // nothing more to send
         },
         [&] { calls_.push_back("error"); }});
    ASSERT_NE(id, 0u);
    EXPECT_EQ(loop_.AddWatch(fds_[0], EventLoop::kWatchRead, {}), 0u);  // already watched
    loop_.RunReady();
    EXPECT_EQ(calls_, (Strings{"write"}));

    ASSERT_EQ(write(fds_[1], "hi", 2), 2);
    loop_.RunReady();
    close(fds_[1]);
    fds_[1] = -1;
    loop_.RunReady();
    EXPECT_EQ(calls_, (Strings{"write", "read:hi", "read:"}));  // end of stream reads as empty

    // Without read interest a hang-up is reported as an error.
    loop_.SetWatchInterest(id, 0);
    loop_.RunReady();
    EXPECT_EQ(calls_.back(), "error");
    EXPECT_TRUE(loop_.RemoveWatch(id));
    EXPECT_FALSE(loop_.RemoveWatch(id));
    EXPECT_FALSE(loop_.SetWatchInterest(id, EventLoop::kWatchRead));
}

TEST_F(WatchTest, RemovalDuringDispatchStopsEveryLaterCallback) {
    int other[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, other), 0);
    EventLoop::WatchId first = 0, second = 0;
    // Both become readable and writable in the same step; whichever runs first removes both.
    auto remove_both = [&](const char* who) {
        calls_.push_back(who);
        loop_.RemoveWatch(first);
        loop_.RemoveWatch(second);
    };
    first = loop_.AddWatch(
        fds_[0], EventLoop::kWatchRead | EventLoop::kWatchWrite,
        {[&] { remove_both("first"); }, [&] { calls_.push_back("first write"); }, {}});
    second = loop_.AddWatch(
        other[0], EventLoop::kWatchRead | EventLoop::kWatchWrite,
        {[&] { remove_both("second"); }, [&] { calls_.push_back("second write"); }, {}});
    ASSERT_EQ(write(fds_[1], "x", 1), 1);
    ASSERT_EQ(write(other[1], "x", 1), 1);
    EXPECT_EQ(loop_.RunReady(), 1);
    EXPECT_EQ(calls_.size(), 1u);
    loop_.RunReady();
    EXPECT_EQ(calls_.size(), 1u);
    close(other[0]);
    close(other[1]);
}

TEST_F(WatchTest, RegularFilesCannotBeWatched) {
    char path[] = "/tmp/qv_watch_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    unlink(path);
    EXPECT_EQ(loop_.AddWatch(fd, EventLoop::kWatchRead, {}), 0u);
    EXPECT_EQ(loop_.AddWatch(-1, EventLoop::kWatchRead, {}), 0u);
    close(fd);
}

}  // namespace
