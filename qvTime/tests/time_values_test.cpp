#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ctime>
#include <string>

#include "ScopedTimeZone.h"
#include "qvTime/GmtTime.h"
#include "qvTime/TimeSpan.h"
#include "qvTime/TimeWrap.h"

namespace {

const char* const kZones[] = {"UTC", "Asia/Shanghai", "America/New_York", "Asia/Kolkata",
                              "Australia/Adelaide"};

// Instants and what the exchange's UTC+8 clock shows at them.
struct SExchangeCase {
    int64_t Instant;
    const char* Text;  // %Y-%m-%d %H:%M:%S on the exchange's clock
    unsigned Date;
    int DayOfWeek;  // 1 = Sunday
};

const SExchangeCase kExchangeCases[] = {
    {0, "1970-01-01 08:00:00", 19700101, 5},
    {1709595000, "2024-03-05 07:30:00", 20240305, 3},  // 2024-03-04 23:30:00 UTC
    {1709567999, "2024-03-04 23:59:59", 20240304, 2},  // last second before the UTC+8 midnight
    {1709568000, "2024-03-05 00:00:00", 20240305, 3},  // 2024-03-04 16:00:00 UTC
    {1704128400, "2024-01-02 01:00:00", 20240102, 3},  // 2024-01-01 17:00:00 UTC
    {1709136000, "2024-02-29 00:00:00", 20240229, 5},  // leap year
    {1677600000, "2023-03-01 00:00:00", 20230301, 4},  // common year
    {951753600, "2000-02-29 00:00:00", 20000229, 3},   // divisible by 400: leap
    {4107513600, "2100-03-01 00:00:00", 21000301, 2},  // divisible by 100 only: common
    {1735662600, "2025-01-01 00:30:00", 20250101, 4},  // new year at UTC+8 only
};

TEST(ExchangeClockTest, ReadsTheSameOnEveryMachineZone) {
    EXPECT_EQ(TimeWrap::BeijinTimeZone(), 28800);
    for (const char* zone : kZones) {
        ScopedTimeZone tz(zone);
        for (const SExchangeCase& c : kExchangeCases) {
            SCOPED_TRACE(std::string(zone) + " " + c.Text);
            const int64_t wall = TimeWrap::Beijin2Gmt(c.Instant);
            EXPECT_EQ(wall, c.Instant + 28800);
            EXPECT_EQ(TimeWrap::Gmt2Beijin(wall), c.Instant);
            EXPECT_EQ(TimeWrap(wall).FormatGmt("%Y-%m-%d %H:%M:%S"), c.Text);
            EXPECT_EQ(TimeWrap::Gmt2Date(wall), c.Date);

            const GmtTime fields(wall);
            EXPECT_EQ(fields.GetTime(), wall);
            EXPECT_EQ(fields.Format("%Y-%m-%d %H:%M:%S"), c.Text);
            EXPECT_EQ(TimeWrap::YMD2Date(fields.GetYear(), fields.GetMonth(), fields.GetDay()),
                      c.Date);
            EXPECT_EQ(fields.GetDayOfWeek(), c.DayOfWeek);

            // Back from the exchange's fields to the instant.
            const GmtTime rebuilt(fields.GetYear(), fields.GetMonth(), fields.GetDay(),
                                  fields.GetHour(), fields.GetMinute(), fields.GetSecond());
            EXPECT_EQ(TimeWrap::Gmt2Beijin(rebuilt.GetTime()), c.Instant);
            EXPECT_EQ(TimeWrap::Gmt2Beijin(TimeWrap::Date2Gmt(c.Date)) + (wall % 86400), c.Instant);
        }
    }
}

TEST(ExchangeClockTest, DayBoundaryOfTheExchangeIsUtcSixteenHundred) {
    // 2024-03-04 23:30:00 UTC is already 2024-03-05 07:30:00 at the exchange.
    const GmtTime exchange(TimeWrap::Beijin2Gmt(1709595000));
    EXPECT_EQ(exchange.GetYear(), 2024);
    EXPECT_EQ(exchange.GetMonth(), 3);
    EXPECT_EQ(exchange.GetDay(), 5);
    EXPECT_EQ(exchange.GetHour(), 7);
    EXPECT_EQ(exchange.GetMinute(), 30);
    EXPECT_EQ(exchange.GetSecond(), 0);
    EXPECT_EQ(TimeWrap::Gmt2Date(1709595000), 20240304u);  // the UTC date is still the 4th

    const GmtTime afterFive(TimeWrap::Beijin2Gmt(1704128400));  // 2024-01-01 17:00:00 UTC
    EXPECT_EQ(afterFive.GetHour(), 1);
    EXPECT_EQ(afterFive.GetDay(), 2);
}

// The machine's own zone at one instant.
struct SLocalCase {
    const char* Zone;
    int64_t Instant;
    const char* Text;  // local %Y-%m-%d %H:%M:%S
    int Offset;        // local minus UTC, seconds
    unsigned Date;
    int64_t Midnight;  // instant of 00:00:00 local time of Date
    int DayOfWeek;
};

const SLocalCase kLocalCases[] = {
    {"UTC", 1709595000, "2024-03-04 23:30:00", 0, 20240304, 1709510400, 2},
    {"Asia/Shanghai", 1709595000, "2024-03-05 07:30:00", 28800, 20240305, 1709568000, 3},
    {"America/New_York", 1709595000, "2024-03-04 18:30:00", -18000, 20240304, 1709528400, 2},
    {"America/New_York", 1719835200, "2024-07-01 08:00:00", -14400, 20240701, 1719806400,
     2},  // EDT
    {"Asia/Kolkata", 1709595000, "2024-03-05 05:00:00", 19800, 20240305, 1709577000, 3},
    {"Australia/Adelaide", 1705332600, "2024-01-16 02:00:00", 37800, 20240116, 1705325400, 3},
};

TEST(LocalTimeTest, ConversionsFollowTheMachineZone) {
    for (const SLocalCase& c : kLocalCases) {
        SCOPED_TRACE(std::string(c.Zone) + " " + c.Text);
        ScopedTimeZone tz(c.Zone);
        const TimeWrap t(c.Instant);
        EXPECT_EQ(t.Format("%Y-%m-%d %H:%M:%S"), c.Text);
        EXPECT_EQ(TimeWrap::Local2Gmt(c.Instant), c.Instant + c.Offset);
        EXPECT_EQ(TimeWrap::Gmt2Local(c.Instant + c.Offset), c.Instant);
        EXPECT_EQ(TimeWrap::Local2Date(c.Instant), c.Date);
        EXPECT_EQ(TimeWrap::Date2Local(c.Date), c.Midnight);
        EXPECT_EQ(TimeWrap::String2Local(TimeWrap::Date2String(c.Date)), c.Midnight);
        EXPECT_EQ(t.GetDayOfWeek(), c.DayOfWeek);

        const TimeWrap rebuilt(t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(), t.GetMinute(),
                               t.GetSecond(), -1);
        EXPECT_EQ(rebuilt.GetTime(), c.Instant);

        tm local{}, utc{};
        ASSERT_EQ(t.GetLocalTm(&local), &local);
        ASSERT_EQ(t.GetGmtTm(&utc), &utc);
        EXPECT_EQ(timegm(&local) - timegm(&utc), c.Offset);
    }
}

TEST(LocalTimeTest, ShanghaiMachineMatchesTheExchangeAndUtcMachineChangesNothing) {
    const int64_t samples[] = {0, 1709595000, 1719835200, 4107513600};
    {
        ScopedTimeZone tz("Asia/Shanghai");
        for (int64_t t : samples) {
            EXPECT_EQ(TimeWrap::Local2Gmt(t), TimeWrap::Beijin2Gmt(t)) << t;
            EXPECT_EQ(TimeWrap::Gmt2Local(t), TimeWrap::Gmt2Beijin(t)) << t;
        }
    }
    ScopedTimeZone tz("UTC");
    for (int64_t t : samples) {
        EXPECT_EQ(TimeWrap::Local2Gmt(t), t) << t;
        EXPECT_EQ(TimeWrap::Gmt2Local(t), t) << t;
    }
}

TEST(LocalTimeTest, PackedFileSystemDateAndTimeAreLocal) {
    ScopedTimeZone tz("Asia/Shanghai");
    // 2024-03-05 07:30:10: year 44 after 1980, month 3, day 5; 7 h, 30 min, 10 s stored as 5.
    const unsigned short dosDate = (44 << 9) | (3 << 5) | 5;
    const unsigned short dosTime = (7 << 11) | (30 << 5) | 5;
    EXPECT_EQ(TimeWrap(dosDate, dosTime, -1).GetTime(), 1709595010);
}

TEST(GmtTimeTest, FieldsAreNormalisedAsUtc) {
    struct {
        int Year, Month, Day, Hour, Minute, Second;
        int64_t Expected;
    } const cases[] = {
        {2024, 13, 1, 0, 0, 0, 1735689600},   // month 13: January of the next year
        {2024, 2, 29, 0, 0, 0, 1709164800},   // leap day
        {2023, 2, 29, 0, 0, 0, 1677628800},   // no leap day: 1 March
        {1900, 2, 29, 0, 0, 0, -2203891200},  // 1900 is no leap year
        {2024, 1, 1, -1, 0, 0, 1704063600},   // an hour before the year
        {2024, 3, 5, 7, 30, 0, 1709623800},
    };
    ScopedTimeZone tz("America/New_York");  // must not matter
    for (const auto& c : cases) {
        const GmtTime t(c.Year, c.Month, c.Day, c.Hour, c.Minute, c.Second);
        EXPECT_EQ(t.GetTime(), c.Expected) << c.Year << "-" << c.Month << "-" << c.Day;
    }
    const GmtTime nextYear(2024, 13, 1, 0, 0, 0);
    EXPECT_EQ(nextYear.GetYear(), 2025);
    EXPECT_EQ(nextYear.GetMonth(), 1);
    EXPECT_EQ(nextYear.GetDay(), 1);
}

// The getters of a value that cannot be broken down (TimeWrap and GmtTime share their names).
template <typename Time>
void ExpectFailedFields(const Time& bad) {
    EXPECT_EQ(bad.GetYear(), 0);
    EXPECT_EQ(bad.GetMonth(), 0);
    EXPECT_EQ(bad.GetDay(), 0);
    EXPECT_EQ(bad.GetDayOfWeek(), 0);
    EXPECT_EQ(bad.GetHour(), -1);
    EXPECT_EQ(bad.GetMinute(), -1);
    EXPECT_EQ(bad.GetSecond(), -1);
    EXPECT_EQ(bad.Format("%Y"), "");
}

TEST(FailureTest, UnrepresentableValuesGiveTheFailureResults) {
    ScopedTimeZone tz("Asia/Shanghai");
    // Seconds whose year does not fit the calendar record, and fields whose shift to it overflows.
    for (const GmtTime& bad :
         {GmtTime(INT64_MAX), GmtTime(INT64_MIN), GmtTime(-1), GmtTime(INT_MIN, 1, 1, 0, 0, 0),
          GmtTime(2024, INT_MIN, 1, 0, 0, 0), GmtTime(INT_MAX, 13, 1, 0, 0, 0)}) {
        EXPECT_EQ(bad.GetTime(), -1);
        ExpectFailedFields(bad);
    }

    for (int64_t value : {INT64_MAX, INT64_MIN}) {
        const TimeWrap bad(value);
        tm out{};
        EXPECT_EQ(bad.GetLocalTm(&out), nullptr);
        EXPECT_EQ(bad.GetGmtTm(&out), nullptr);
        ExpectFailedFields(bad);
        EXPECT_EQ(bad.FormatGmt("%Y"), "");
        EXPECT_EQ(TimeWrap::Local2Gmt(value), -1);
        EXPECT_EQ(TimeWrap::Gmt2Local(value), -1);
        EXPECT_EQ(TimeWrap::Gmt2Date(value), 0u);
        EXPECT_EQ(TimeWrap::Local2Date(value), 0u);
    }
    EXPECT_EQ(TimeWrap::Gmt2Date(-1), 0u);
    EXPECT_EQ(TimeWrap::Gmt2Local(-1), -1);
    EXPECT_EQ(TimeWrap(0).GetGmtTm(nullptr), nullptr);
    EXPECT_EQ(TimeWrap(0).GetLocalTm(nullptr), nullptr);
    EXPECT_EQ(TimeWrap(INT_MIN, 1, 1, 0, 0, 0, -1).GetTime(), -1);
    EXPECT_EQ(TimeWrap(INT_MAX, INT_MAX, 1, 0, 0, 0, -1).GetTime(), -1);
    // Years far beyond 9999 break down but make no yyyymmdd number.
    EXPECT_EQ(TimeWrap::Gmt2Date(GmtTime(1000000, 1, 1, 0, 0, 0).GetTime()), 0u);
}

TEST(FormatTest, TextMustFitInOneHundredTwentySevenCharacters) {
    const TimeWrap t(1709595000);
    EXPECT_EQ(t.FormatGmt(std::string(127, 'x').c_str()), std::string(127, 'x'));
    EXPECT_EQ(t.FormatGmt(std::string(128, 'x').c_str()), "");
    EXPECT_EQ(t.FormatGmt((std::string(123, 'x') + "%Y").c_str()), std::string(123, 'x') + "2024");
    EXPECT_EQ(t.FormatGmt((std::string(124, 'x') + "%Y").c_str()), "");  // 124 + 4 characters
    EXPECT_EQ(t.FormatGmt(nullptr), "");
    EXPECT_EQ(t.Format(nullptr), "");
    EXPECT_EQ(t.FormatGmt(""), "");
    EXPECT_EQ(GmtTime(1709595000).Format(nullptr), "");
}

TEST(TimeWrapTest, ArithmeticAndComparisonsAreOnTheSecondCount) {
    TimeWrap t(1709595000);
    EXPECT_EQ((t + TimeSpan(60)).GetTime(), 1709595060);
    EXPECT_EQ((t - TimeSpan(1, 0, 0, 0)).GetTime(), 1709595000 - 86400);
    EXPECT_EQ((TimeWrap(100) - TimeWrap(160)).GetTotalSeconds(), -60);
    t += TimeSpan(10);
    EXPECT_EQ(t.GetTime(), 1709595010);
    t -= TimeSpan(20);
    EXPECT_EQ(t.GetTime(), 1709594990);
    t = 5;
    EXPECT_EQ(t.GetTime(), 5);

    EXPECT_TRUE(TimeWrap(-1) < TimeWrap(0));
    EXPECT_TRUE(TimeWrap(2) > TimeWrap(1));
    EXPECT_TRUE(TimeWrap(2) >= TimeWrap(2));
    EXPECT_TRUE(TimeWrap(2) <= TimeWrap(2));
    EXPECT_TRUE(TimeWrap(2) == TimeWrap(2));
    EXPECT_TRUE(TimeWrap(2) != TimeWrap(3));
    EXPECT_EQ(TimeWrap().GetTime(), 0);

    // No overflow test: values wrap as two's-complement numbers.
    EXPECT_EQ((TimeWrap(INT64_MAX) + TimeSpan(1)).GetTime(), INT64_MIN);
    EXPECT_EQ(TimeWrap::Beijin2Gmt(INT64_MAX), INT64_MIN + 28799);
    for (int64_t v : {INT64_MIN, int64_t{-1}, int64_t{0}, int64_t{1709595000}, INT64_MAX}) {
        EXPECT_EQ(TimeWrap::Gmt2Beijin(TimeWrap::Beijin2Gmt(v)), v);
    }
}

TEST(TimeWrapTest, TickCountIsTheSystemClockInSeconds) {
    const int64_t before = time(nullptr);
    const int64_t now = TimeWrap::GetTickCount().GetTime();
    const int64_t after = time(nullptr);
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
}

TEST(TimeSpanTest, PartsTruncateTowardZero) {
    struct {
        int64_t Seconds;
        int64_t Days, TotalHours, TotalMinutes;
        int Hours, Minutes, Secs;
    } const cases[] = {
        {93784, 1, 26, 1563, 2, 3, 4},
        {-93784, -1, -26, -1563, -2, -3, -4},
        {-1, 0, 0, 0, 0, 0, -1},
        {59, 0, 0, 0, 0, 0, 59},
        {86399, 0, 23, 1439, 23, 59, 59},
        {INT64_MIN, INT64_MIN / 86400, INT64_MIN / 3600, INT64_MIN / 60, -15, -30, -8},
    };
    for (const auto& c : cases) {
        const TimeSpan span(c.Seconds);
        EXPECT_EQ(span.GetTotalSeconds(), c.Seconds);
        EXPECT_EQ(span.GetTimeSpan(), c.Seconds);
        EXPECT_EQ(span.GetDays(), c.Days) << c.Seconds;
        EXPECT_EQ(span.GetTotalHours(), c.TotalHours) << c.Seconds;
        EXPECT_EQ(span.GetTotalMinutes(), c.TotalMinutes) << c.Seconds;
        EXPECT_EQ(span.GetHours(), c.Hours) << c.Seconds;
        EXPECT_EQ(span.GetMinutes(), c.Minutes) << c.Seconds;
        EXPECT_EQ(span.GetSeconds(), c.Secs) << c.Seconds;
    }
}

TEST(TimeSpanTest, PartsBuildSecondsAndCompareAsOneOrZero) {
    EXPECT_EQ(TimeSpan(1, 2, 3, 4).GetTotalSeconds(), 93784);
    EXPECT_EQ(TimeSpan(-1, 0, 0, 0).GetTotalSeconds(), -86400);
    EXPECT_EQ(TimeSpan(0, -1, 30, 0).GetTotalSeconds(), -1800);
    EXPECT_EQ(TimeSpan().GetTotalSeconds(), 0);

    TimeSpan span(10);
    span += TimeSpan(5);
    EXPECT_EQ(span.GetTotalSeconds(), 15);
    span -= TimeSpan(20);
    EXPECT_EQ(span.GetTotalSeconds(), -5);
    EXPECT_EQ((TimeSpan(3) + TimeSpan(4)).GetTotalSeconds(), 7);
    EXPECT_EQ((TimeSpan(3) - TimeSpan(4)).GetTotalSeconds(), -1);

    EXPECT_EQ(TimeSpan(1) < TimeSpan(2), 1);
    EXPECT_EQ(TimeSpan(1) > TimeSpan(2), 0);
    EXPECT_EQ(TimeSpan(2) <= TimeSpan(2), 1);
    EXPECT_EQ(TimeSpan(1) >= TimeSpan(2), 0);
    EXPECT_EQ(TimeSpan(2) == TimeSpan(2), 1);
    EXPECT_EQ(TimeSpan(2) != TimeSpan(2), 0);

    // Extreme parts wrap instead of overflowing.
    const TimeSpan huge(LONG_MAX, INT_MAX, INT_MAX, INT_MAX);
    EXPECT_EQ(
        huge.GetTotalSeconds(),
        static_cast<int64_t>(((uint64_t(LONG_MAX) * 24 + INT_MAX) * 60 + INT_MAX) * 60 + INT_MAX));
}

}  // namespace
