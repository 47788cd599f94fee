#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <thread>
#include <vector>

#include "qvTime/CServerTime.h"
#include "qvTime/TimeWrap.h"

namespace {

constexpr uint64_t k2To32 = uint64_t{1} << 32;
constexpr unsigned kServerTime = 1709595000;  // 2024-03-04 23:30:00 UTC

// A millisecond counter the test moves by hand; readable from any thread.
class ServerTimeTest : public ::testing::Test {
protected:
    std::atomic<uint64_t> tick_{0};
    CServerTime clock_{[this] { return tick_.load(); }};
};

TEST_F(ServerTimeTest, RunsOnFromTheSettingInWholeSeconds) {
    tick_ = 5000;
    clock_.SetServerTime(kServerTime);
    EXPECT_EQ(clock_.GetBaseTime(), kServerTime);
    EXPECT_EQ(clock_.GetMilliseconds(), 0);  // no reading yet
    EXPECT_EQ(clock_.GetServerTime(), kServerTime);
    EXPECT_EQ(clock_.GetMilliseconds(), 0);

    tick_ += 1999;
    EXPECT_EQ(clock_.GetServerTime(), kServerTime + 1);
    EXPECT_EQ(clock_.GetMilliseconds(), 999);
    tick_ += 1;
    EXPECT_EQ(clock_.GetMilliseconds(), 999);  // the milliseconds of the last reading, not of now
    EXPECT_EQ(clock_.GetServerTime(), kServerTime + 2);
    EXPECT_EQ(clock_.GetMilliseconds(), 0);
    EXPECT_EQ(clock_.GetBaseTime(), kServerTime);

    clock_.SetServerTime(kServerTime + 100);
    EXPECT_EQ(clock_.GetMilliseconds(), 0);  // a new setting forgets the old reading
    EXPECT_EQ(clock_.GetServerTime(), kServerTime + 100);
}

// Right after a new setting the clock stands at zero milliseconds, whatever the reading before it
// showed, on this clock or on another one of the same thread.
TEST_F(ServerTimeTest, ANewSettingStandsAtZeroMilliseconds) {
    std::atomic<uint64_t> otherTick{0};
    CServerTime other([&otherTick] { return otherTick.load(); });
    otherTick = 300;
    tick_ = 0;
    clock_.SetServerTime(kServerTime);
    tick_ = 1999;
    ASSERT_EQ(clock_.GetServerTime(), kServerTime + 1);
    ASSERT_EQ(clock_.GetMilliseconds(), 999);

    clock_.SetServerTime(kServerTime + 100);  // at tick 1999
    EXPECT_EQ(clock_.GetMilliseconds(), 0);
    EXPECT_EQ(clock_.GetServerTime(), kServerTime + 100);
    EXPECT_EQ(clock_.GetMilliseconds(), 0);
    EXPECT_EQ(other.GetServerTime(), other.GetBaseTime());
    EXPECT_EQ(other.GetMilliseconds(), 300);
    clock_.SetServerTime(kServerTime + 200);
    EXPECT_EQ(clock_.GetMilliseconds(), 0);
    tick_ += 250;
    EXPECT_EQ(clock_.GetServerTime(), kServerTime + 200);
    EXPECT_EQ(clock_.GetMilliseconds(), 250);
}

TEST_F(ServerTimeTest, ElapsedTimeSurvivesCounterWrapsAndLongRuns) {
    struct {
        uint64_t TickAtSetting, TickAtReading;
        unsigned Seconds;
        int Milliseconds;
    } const cases[] = {
        {0, 999, 0, 999},
        {0, 1000, 1, 0},
        {k2To32 - 500, k2To32 + 1500, 2, 0},  // where a 32-bit counter wraps
        {0, k2To32 + 1999, 4294969, 295},     // more than 49.7 days without a new setting
        {k2To32 * 3 + 7, k2To32 * 3 + 7 + 86400000, 86400, 0},
        {5000, 4000, 0, 0},  // a counter that stepped back reads as no time elapsed
    };
    for (const auto& c : cases) {
        tick_ = c.TickAtSetting;
        clock_.SetServerTime(kServerTime);
        tick_ = c.TickAtReading;
        EXPECT_EQ(clock_.GetServerTime(), kServerTime + c.Seconds) << c.TickAtReading;
        EXPECT_EQ(clock_.GetMilliseconds(), c.Milliseconds) << c.TickAtReading;
    }
}

TEST_F(ServerTimeTest, ExchangeDayStartsAtSixteenHundredUtc) {
    const unsigned dayStart = 1709568000;  // 2024-03-04 16:00:00 UTC = 2024-03-05 00:00 at UTC+8
    struct {
        unsigned T, Start;
    } const cases[] = {
        {dayStart, dayStart},
        {dayStart - 1, dayStart - 86400},
        {kServerTime, dayStart},  // 23:30 UTC is 07:30 of the next exchange day
        {dayStart + 86399, dayStart},
        {dayStart + 86400, dayStart + 86400},
        {0, 0u - 28800u},  // unsigned 32-bit arithmetic throughout
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clock_.GetDayStartOf(c.T), c.Start) << c.T;
        EXPECT_EQ(clock_.GetDayEndOf(c.T), c.Start + 86399) << c.T;
    }
    // The same day as the time library reads it on the exchange clock.
    EXPECT_EQ(TimeWrap::Gmt2Date(TimeWrap::Beijin2Gmt(clock_.GetDayStartOf(kServerTime))),
              20240305u);
    EXPECT_EQ(TimeWrap(TimeWrap::Beijin2Gmt(clock_.GetDayEndOf(kServerTime))).FormatGmt("%F %T"),
              "2024-03-05 23:59:59");
}

TEST_F(ServerTimeTest, DayStartFollowsTheSettingNotTheRunningClock) {
    const unsigned beforeMidnight = 1709567000;  // 23:43:20 at UTC+8
    clock_.SetServerTime(beforeMidnight);
    const unsigned start = beforeMidnight - (beforeMidnight + 28800) % 86400;
    EXPECT_EQ(clock_.GetDayStart(), start);
    EXPECT_EQ(clock_.GetNextDayStart(), start + 86400);

    tick_ += 2 * 3600 * 1000;  // the clock runs past the exchange's midnight
    EXPECT_GE(clock_.GetServerTime(), start + 86400);
    EXPECT_EQ(clock_.GetDayStart(), start);

    clock_.SetServerTime(clock_.GetServerTime());
    EXPECT_EQ(clock_.GetDayStart(), start + 86400);
    EXPECT_EQ(clock_.GetNextDayStart(), start + 2 * 86400);
}

TEST(ServerTimeBeforeSettingTest, FollowsTheMachineClock) {
    const unsigned before = static_cast<unsigned>(time(nullptr));
    CServerTime clock;
    const unsigned after = static_cast<unsigned>(time(nullptr));
    EXPECT_GE(clock.GetBaseTime(), before);
    EXPECT_LE(clock.GetBaseTime(), after);
    const unsigned now = clock.GetServerTime();
    EXPECT_GE(now, before);
    EXPECT_LE(now, static_cast<unsigned>(time(nullptr)) + 1);
    clock.Init();
    clock.Release();
    EXPECT_GE(clock.GetBaseTime(), before);
    EXPECT_LE(clock.GetBaseTime(), after);
}

TEST_F(ServerTimeTest, EachThreadKeepsItsOwnReadingForTheMilliseconds) {
    tick_ = 0;
    clock_.SetServerTime(kServerTime);
    tick_ = 1500;
    EXPECT_EQ(clock_.GetServerTime(), kServerTime + 1);

    // Another thread (the speed test writing its log) reads the clock in between.
    std::thread other([this] {
        tick_ = 2750;
        EXPECT_EQ(clock_.GetServerTime(), kServerTime + 2);
        EXPECT_EQ(clock_.GetMilliseconds(), 750);
    });
    other.join();
    EXPECT_EQ(clock_.GetMilliseconds(), 500);  // still the reading this thread made
}

// Run under the thread sanitizer to show the absence of data races; without it, the readings still
// must come from consistent settings, which only ever move forward here.
TEST_F(ServerTimeTest, ReadersOnOtherThreadsSeeConsistentSettings) {
    constexpr int kSettings = 2000;
    constexpr int kReaders = 3;
    tick_ = 0;
    clock_.SetServerTime(0);
    std::atomic<bool> done{false};
    std::vector<std::thread> readers;
    std::atomic<int> backwards{0};
    for (int r = 0; r < kReaders; ++r) {
        readers.emplace_back([&] {
            unsigned last = 0;
            do {
                const unsigned now = clock_.GetServerTime();
                if (now < last || clock_.GetMilliseconds() < 0) {
                    ++backwards;
                }
                last = now;
                (void)clock_.GetDayStart();
            } while (!done.load());
        });
    }
    // Setting i holds base 10 * i at tick 10000 * i, so any consistent reading is base + whole
    // seconds since that tick: never behind an earlier reading.
    for (int i = 1; i <= kSettings; ++i) {
        tick_ = uint64_t(i) * 10000;
        clock_.SetServerTime(unsigned(i) * 10);
        tick_ += 3000;
    }
    done = true;
    for (std::thread& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(backwards.load(), 0);
    EXPECT_EQ(clock_.GetServerTime(), unsigned(kSettings) * 10 + 3);
}

}  // namespace
