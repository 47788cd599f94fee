// A time value together with its UTC calendar fields, worked out once at construction. Applied to
// a wall-clock value (TimeWrap::Beijin2Gmt of an instant) its getters read that zone's clock.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

class GmtTime {
public:
    // The value t and its UTC fields; the value becomes -1 when t cannot be broken down.
    explicit GmtTime(int64_t t = 0);
    // The value of a UTC calendar time (month 1-12; out-of-range fields are normalised, so month 13
    // is January of the next year); -1 when not representable.
    GmtTime(int year, int month, int day, int hour, int minute, int second);

    int64_t GetTime() const { return time_; }

    // 0 when the value is -1.
    int GetYear() const;
    int GetMonth() const;      // 1-12
    int GetDay() const;        // 1-31
    int GetDayOfWeek() const;  // 1 = Sunday ... 7 = Saturday
    // -1 when the value is -1.
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;

    // TimeWrap::FormatGmt of the value; empty when the value is -1.
    std::string Format(const char* fmt) const;

private:
    void BreakDown();

    int64_t time_ = 0;
    tm fields_{};
};
