#include <gtest/gtest.h>

#include <string>

#include "ScopedTimeZone.h"
#include "qvTime/TimeWrap.h"

namespace {

TEST(DateTextTest, DatesSplitJoinAndPrint) {
    int year = 0, month = 0, day = 0;
    TimeWrap::Date2YMD(20240105, year, month, day);
    EXPECT_EQ(year, 2024);
    EXPECT_EQ(month, 1);
    EXPECT_EQ(day, 5);
    EXPECT_EQ(TimeWrap::YMD2Date(2024, 1, 5), 20240105u);
    EXPECT_EQ(TimeWrap::Date2String(20240105), "2024-01-05");
    EXPECT_EQ(TimeWrap::Date2String(101), "0000-01-01");
    EXPECT_EQ(TimeWrap::Date2String(4294967295u),
              "429496-72-95");  // the largest number prints whole
    EXPECT_EQ(TimeWrap::Date2Gmt(20240229), 1709164800);
    EXPECT_EQ(TimeWrap::Date2Gmt(20230229), 1677628800);  // normalised to 1 March
}

TEST(DateTextTest, ReadsThreeIntegersJoinedByDashes) {
    struct {
        const char* Text;
        unsigned Date;
    } const cases[] = {
        {"2024-01-05", 20240105},
        {"2024-1-5", 20240105},
        {"0002024-001-0005", 20240105},     // leading zeros
        {" 2024- 1- 5", 20240105},          // white space before a number, as "%d" skips it
        {"+2024-+1-+5", 20240105},          // a sign, as "%d" takes it
        {"2024-02-29 09:30:00", 20240229},  // text after the day is ignored
        {"9999-12-31", 99991231},
        {"0-1-1", 101},
        // Not a date: 0.
        {"", 0},
        {"2024", 0},
        {"2024-01", 0},
        {"2024-01-", 0},
        {"2024/01/05", 0},
        {"2024 -01-05", 0},
        {"abc", 0},
        {"-2024-01-05", 0},
        {"2024--1-05", 0},
        {"10000-01-01", 0},
        {"2024-13-01", 0},
        {"2024-00-10", 0},
        {"2024-01-32", 0},
        {"2024-01-00", 0},
        {"99999999999999999999-01-01", 0},  // past any integer type
        {"2024-99999999999999999999-01", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimeWrap::String2Date(c.Text), c.Date) << '"' << c.Text << '"';
    }
}

TEST(DateTextTest, DateTextsBecomeMidnights) {
    ScopedTimeZone tz("America/New_York");
    EXPECT_EQ(TimeWrap::String2Gmt("2024-03-05"), 1709596800);    // UTC midnight
    EXPECT_EQ(TimeWrap::String2Local("2024-3-5"), 1709614800);    // 05:00 UTC in New York
    EXPECT_EQ(TimeWrap::String2Gmt("2024-07-01"), 1719792000);    // unaffected by summer time
    EXPECT_EQ(TimeWrap::String2Local("2024-07-01"), 1719806400);  // 04:00 UTC under EDT
    std::string text = "2024-02-29";
    EXPECT_EQ(TimeWrap::String2Gmt(text), TimeWrap::Date2Gmt(20240229));
    for (const char* bad : {"", "2024-02", "2024-13-01", "x"}) {
        EXPECT_EQ(TimeWrap::String2Gmt(bad), -1) << bad;
        EXPECT_EQ(TimeWrap::String2Local(bad), -1) << bad;
    }
}

}  // namespace
