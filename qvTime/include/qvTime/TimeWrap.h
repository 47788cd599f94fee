// A point in time: a signed 64-bit count of seconds since 1970-01-01 00:00:00 UTC, with the date
// and time-zone conversions every module shares.
//
// Two encodings of a moment meet here. An instant is the true count of seconds (what the system
// clock and the server clock give); shown to a person it goes through the machine's time zone
// ("Local" in the names). A wall-clock value is a count whose UTC calendar fields read the clock
// of some zone ("Gmt" in the names): Beijin2Gmt turns an instant into the exchange's UTC+8
// wall-clock value, so that the UTC getters of the result give the exchange's time and date on a
// machine set to any zone.
//
// Nothing here keeps state, so every operation may run on any thread. The local conversions follow
// the process's time-zone setting (TZ, read by tzset). Failures are results: -1 for a value that
// cannot be represented, 0 for a date, year, month, day or day of week, -1 for an hour, minute or
// second, null for the tm getters and empty text for the formatters.
#pragma once

#include <compare>
#include <cstdint>
#include <ctime>
#include <string>

#include "qvTime/TimeSpan.h"

class TimeWrap {
public:
    TimeWrap() = default;
    explicit TimeWrap(int64_t t) : time_(t) {}
    // The instant of a local calendar time (month 1-12). dst > 0: summer time in force, 0: not,
    // < 0: the conversion decides. Out-of-range fields are normalised; -1 when not representable.
    TimeWrap(int year, int month, int day, int hour, int minute, int second, int dst);
    // The instant of a packed file-system date and time read as local time; the current time when
    // the fields give no instant.
    TimeWrap(unsigned short dosDate, unsigned short dosTime, int dst);
    TimeWrap& operator=(int64_t t);

    // The current time from the system clock, in seconds since 1970 UTC.
    static TimeWrap GetTickCount();

    int64_t GetTime() const { return time_; }

    // Fill the caller's record with the local / UTC calendar fields; null when out is null or the
    // value cannot be broken down.
    tm* GetLocalTm(tm* out) const;
    tm* GetGmtTm(tm* out) const;

    // Local calendar fields.
    int GetYear() const;
    int GetMonth() const;      // 1-12
    int GetDay() const;        // 1-31
    int GetHour() const;       // -1 on failure
    int GetMinute() const;     // -1 on failure
    int GetSecond() const;     // -1 on failure
    int GetDayOfWeek() const;  // 1 = Sunday ... 7 = Saturday

    // strftime of the local / UTC calendar fields; empty when fmt is null, when the value cannot be
    // broken down, or when the text would be longer than 127 characters.
    std::string Format(const char* fmt) const;
    std::string FormatGmt(const char* fmt) const;

    // Two's-complement arithmetic on the 64-bit count: no overflow test.
    TimeWrap operator+(TimeSpan span) const;
    TimeWrap operator-(TimeSpan span) const;
    TimeSpan operator-(TimeWrap other) const;
    TimeWrap& operator+=(TimeSpan span);
    TimeWrap& operator-=(TimeSpan span);

    friend bool operator==(TimeWrap a, TimeWrap b) = default;
    friend auto operator<=>(TimeWrap a, TimeWrap b) = default;

    // The exchange's offset from UTC in seconds: 28800 (UTC+8).
    static int BeijinTimeZone();
    // Instant to UTC+8 wall-clock value (t + 28800) and back (t - 28800).
    static int64_t Beijin2Gmt(int64_t t);
    static int64_t Gmt2Beijin(int64_t t);
    // The same for the machine's zone: t plus / minus the zone's offset at t; -1 when t cannot be
    // broken down (Gmt2Local: also when t is -1).
    static int64_t Local2Gmt(int64_t t);
    static int64_t Gmt2Local(int64_t t);

    // Dates are the number yyyymmdd.
    static void Date2YMD(unsigned date, int& year, int& month, int& day);
    static unsigned YMD2Date(int year, int month, int day);
    // yyyymmdd of the UTC / local calendar date of t; 0 when it cannot be worked out (Gmt2Date:
    // also when t is -1).
    static unsigned Gmt2Date(int64_t t);
    static unsigned Local2Date(int64_t t);
    // 00:00:00 of a date read as UTC (a wall-clock value) / as local time (an instant).
    static int64_t Date2Gmt(unsigned date);
    static int64_t Date2Local(unsigned date);
    // "yyyy-mm-dd".
    static std::string Date2String(unsigned date);
    // Read "year-month-day" (three decimal integers joined by '-', leading zeros allowed; text
    // after the day is ignored). A text that does not start with such a date, or whose fields are
    // outside year 0-9999, month 1-12, day 1-31, gives the date 0 and the time -1.
    static unsigned String2Date(const std::string& text);
    static int64_t String2Local(const std::string& text);
    static int64_t String2Gmt(const std::string& text);

private:
    int64_t time_ = 0;
};
