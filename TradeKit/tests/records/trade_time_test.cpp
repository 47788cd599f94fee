#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "SessionMarket.h"
#include "TradeKit/records/TradeTime.h"
#include "qvTime/GmtTime.h"

namespace {

using qvEngine::KSection;
using qvEngine::STradeSession;
using tradeKit::CTradeTime;

CTradeTime WithSessions(std::vector<STradeSession> sessions) {
    CTradeTime time;
    unsigned long seconds = 0;
    for (const STradeSession& s : sessions) {
        const int from = s.startHour * 3600 + s.startMinute * 60;
        const int to = s.endHour * 3600 + s.endMinute * 60;
        seconds += static_cast<unsigned long>((to - from + 86400) % 86400);
    }
    time.Sessions = std::move(sessions);
    time.TradeSeconds = seconds;
    return time;
}

std::string Text(const std::vector<KSection>& sections) {
    std::string text;
    for (const KSection& s : sections) {
        char piece[32];
        std::snprintf(piece, sizeof piece, "%s%d:%02d-%d:%02d", text.empty() ? "" : " ",
                      s.startHour, s.startMinute, s.endHour, s.endMinute);
        text += piece;
    }
    return text;
}

const std::vector<STradeSession> kDay = {{9, 0, 11, 30}, {13, 30, 15, 0}};

TEST(TradeSectionsTest, SectionsStartOnTheHalfHourOrTheHour) {
    struct Case {
        std::vector<STradeSession> sessions;
        unsigned length;
        const char* sections;
    };
    const Case cases[] = {
        // A day of four trading hours: half hours by default.
        {kDay, 0,
         "9:00-9:30 9:30-10:00 10:00-10:30 10:30-11:00 11:00-11:30 13:30-14:00 "
         "14:00-14:30 14:30-15:00"},
        {kDay, 3600, "9:00-10:00 10:00-11:00 11:00-11:30 13:30-14:00 14:00-15:00"},
        // Minutes 1 to 15: up to the half hour, then up to the hour for long sections.
        {{{9, 15, 11, 30}}, 3600, "9:15-9:30 9:30-10:00 10:00-11:00 11:00-11:30"},
        {{{9, 15, 11, 30}}, 1800, "9:15-9:30 9:30-10:00 10:00-10:30 10:30-11:00 11:00-11:30"},
        {{{9, 10, 9, 20}}, 3600, "9:10-9:20"},
        {{{9, 10, 9, 45}}, 3600, "9:10-9:30 9:30-9:45"},
        {{{9, 1, 10, 0}}, 3600, "9:01-9:30 9:30-10:00"},
        // Minutes 16 to 29 and 31 to 59: up to the hour.
        {{{9, 20, 10, 0}}, 1800, "9:20-10:00"},
        {{{9, 29, 11, 0}}, 1800, "9:29-10:00 10:00-10:30 10:30-11:00"},
        {{{21, 45, 23, 0}}, 3600, "21:45-22:00 22:00-23:00"},
        {{{10, 31, 10, 50}}, 1800, "10:31-10:50"},
        // Minute 30: up to the hour only for sections longer than half an hour.
        {{{10, 30, 11, 30}}, 1800, "10:30-11:00 11:00-11:30"},
        {{{10, 30, 12, 30}}, 3600, "10:30-11:00 11:00-12:00 12:00-12:30"},
        {{{10, 30, 12, 30}}, 1801, "10:30-11:00 11:00-11:30 11:30-12:00 12:00-12:30"},
        // Across midnight.
        {{{21, 0, 2, 30}},
         3600,
         "21:00-22:00 22:00-23:00 23:00-0:00 0:00-1:00 1:00-2:00 2:00-2:30"},
        {{{23, 50, 0, 10}}, 1800, "23:50-0:00 0:00-0:10"},
        // Equal ends give nothing.
        {{{9, 0, 9, 0}, {10, 15, 10, 15}}, 1800, ""},
        // Lengths that are no whole minutes move by the minutes they hold; under one minute they
        // count as one minute.
        {{{9, 0, 9, 3}}, 90, "9:00-9:01 9:01-9:02 9:02-9:03"},
        {{{9, 0, 9, 3}}, 1, "9:00-9:01 9:01-9:02 9:02-9:03"},
        {{{9, 0, 9, 2}}, 59, "9:00-9:01 9:01-9:02"},
        // A length longer than any session.
        {{{9, 0, 11, 0}}, 4000000000u, "9:00-11:00"},
    };
    for (const Case& c : cases) {
        std::vector<KSection> sections;
        WithSessions(c.sessions).GetSection(sections, c.length);
        EXPECT_EQ(Text(sections), c.sections) << c.sections << " length " << c.length;
    }
}

TEST(TradeSectionsTest, DefaultLengthFollowsTheTradingHours) {
    struct Case {
        std::vector<STradeSession> sessions;
        unsigned long tradeSeconds;
        const char* first;
    };
    const Case cases[] = {
        // 9.5 hours: half hours; 10 hours: hours.
        {{{9, 0, 11, 30}, {13, 30, 15, 0}, {21, 0, 2, 30}}, 34200, "9:00-9:30"},
        {{{9, 0, 11, 30}, {13, 30, 15, 0}, {21, 0, 3, 0}}, 36000, "9:00-10:00"},
    };
    for (const Case& c : cases) {
        const CTradeTime time = WithSessions(c.sessions);
        ASSERT_EQ(time.GetTradeSeconds(), c.tradeSeconds);
        std::vector<KSection> sections;
        time.GetSection(sections, 0);
        ASSERT_FALSE(sections.empty());
        EXPECT_EQ(Text({sections.front()}), c.first);
    }
}

TEST(TradeSectionsTest, SectionsAreAppended) {
    std::vector<KSection> sections;
    CTradeTime().GetSection(sections, 0);
    EXPECT_TRUE(sections.empty());

    const CTradeTime time = WithSessions({{9, 0, 10, 0}});
    time.GetSection(sections, 1800);
    time.GetSection(sections, 1800);
    EXPECT_EQ(Text(sections), "9:00-9:30 9:30-10:00 9:00-9:30 9:30-10:00");
}

int64_t At(int hour, int minute, int second) {
    return GmtTime(2024, 3, 15, hour, minute, second).GetTime();
}

TEST(TradeSecondsTest, ElapsedTradingSecondsAtATime) {
    const std::vector<STradeSession> night = {{21, 0, 2, 30}, {9, 0, 10, 15}};
    struct Case {
        std::vector<STradeSession> sessions;
        int64_t time;
        int seconds;
    };
    const Case cases[] = {
        {kDay, At(9, 0, 0), 0},
        {kDay, At(10, 0, 1), 3601},
        {kDay, At(11, 30, 0), 9000},
        {kDay, At(11, 30, 20), 9020},  // the seconds of a session's last minute count
        {kDay, At(13, 30, 0), 9000},
        {kDay, At(15, 0, 59), 14459},
        {kDay, At(8, 59, 59), -1},
        {kDay, At(12, 0, 0), -1},
        {kDay, At(15, 1, 0), -1},
        {night, At(21, 0, 0), 0},
        {night, At(23, 0, 0), 7200},
        {night, At(0, 0, 30), 10830},
        {night, At(1, 0, 5), 14405},
        {night, At(2, 30, 20), 19820},  // the last minute of a session past midnight
        {night, At(9, 0, 0), 19800},
        {night, At(3, 0, 0), -1},
        // An equal-ended session holds its one minute.
        {{{12, 0, 12, 0}}, At(12, 0, 40), 40},
        {{}, At(10, 0, 0), -1},
        // Times the time library cannot break down.
        {kDay, std::numeric_limits<int64_t>::max(), -1},
        {kDay, std::numeric_limits<int64_t>::min(), -1},
        {{{0, 0, 23, 59}}, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WithSessions(c.sessions).Time2Seconds(c.time), c.seconds) << c.time;
    }
}

TEST(TradeSessionsTest, SessionsComeFromTheMarketNodeOrTheDayPatterns) {
    ScopedSessionMarket market;
    market->AddInstrument("if2406", {.ExchangeId = "CFFEX", .ProductCode = "if"});
    market->AddInstrument("tf2409", {.ExchangeId = "CFFEX", .ProductCode = "tf"});
    market->AddInstrument("xf2409", {.ExchangeId = "CFFEX", .ProductCode = "IF"});
    market->AddInstrument("ifx2409", {.ExchangeId = "CFFEX", .ProductCode = "ifx"});
    market->AddInstrument("ag2412", {.ExchangeId = "SHFE", .ProductCode = "ag"});
    market->SetSessions("ag2412", {{21, 0, 2, 30}, {9, 0, 10, 15}, {13, 30, 15, 0}});

    struct Case {
        const char* code;
        unsigned long seconds;
        CHMTime start;
        CHMTime end;
        size_t sessions;
    };
    const Case cases[] = {
        {"AG2412", 19800 + 4500 + 5400, {21, 0}, {15, 0}, 3},
        {"IF2406", 16200, {9, 15}, {15, 15}, 2},
        {"tf2409", 16200, {9, 15}, {15, 15}, 2},
        {"xf2409", 14400, {9, 0}, {15, 0}, 2},  // the variety "IF" is not "if"
        {"ifx2409", 14400, {9, 0}, {15, 0}, 2},
        {"unknown", 14400, {9, 0}, {15, 0}, 2},
    };
    for (const Case& c : cases) {
        const CTradeTime time(c.code);
        EXPECT_EQ(time.GetTradeSeconds(), c.seconds) << c.code;
        EXPECT_EQ(time.Sessions.size(), c.sessions) << c.code;
        CHMTime start;
        CHMTime end;
        time.GetTradeTime(start, end);
        EXPECT_EQ(start.Hour, c.start.Hour) << c.code;
        EXPECT_EQ(start.Minute, c.start.Minute) << c.code;
        EXPECT_EQ(end.Hour, c.end.Hour) << c.code;
        EXPECT_EQ(end.Minute, c.end.Minute) << c.code;
    }

    // The index pattern itself.
    std::vector<KSection> sections;
    CTradeTime("if2406").GetSection(sections, 3600);
    EXPECT_EQ(Text(sections),
              "9:15-9:30 9:30-10:00 10:00-11:00 11:00-11:30 13:00-14:00 "
              "14:00-15:00 15:00-15:15");

    // A change replaces the sessions.
    CTradeTime time("ag2412");
    time.ChangeAttribute("if2406");
    EXPECT_EQ(time.Sessions, (std::vector<STradeSession>{{9, 15, 11, 30}, {13, 0, 15, 15}}));
}

TEST(TradeSessionsTest, DefaultsAndNoMarketNode) {
    const CTradeTime fresh;
    EXPECT_EQ(fresh.GetTradeSeconds(), 14400u);
    EXPECT_TRUE(fresh.Sessions.empty());
    EXPECT_EQ(fresh.Time2Seconds(At(10, 0, 0)), -1);
    CHMTime start;
    CHMTime end;
    fresh.GetTradeTime(start, end);
    EXPECT_EQ(start.Hour, 9u);
    EXPECT_EQ(end.Hour, 15u);

    const CTradeTime alone("rb2410");
    EXPECT_EQ(alone.Sessions, kDay);
    EXPECT_EQ(alone.GetTradeSeconds(), 14400u);
}

TEST(TimeFormatTest, FormatsTheUtcFields) {
    setenv("TZ", "America/New_York", 1);
    tzset();
    EXPECT_EQ(tradeKit::TimeFormat(1700000000, "%Y-%m-%d %H:%M:%S"), "2023-11-14 22:13:20");
    EXPECT_EQ(tradeKit::TimeFormat(0, "%H:%M"), "00:00");
    EXPECT_EQ(tradeKit::TimeFormat(std::numeric_limits<int64_t>::max(), "%H"), "");
}

}  // namespace
