// A signed 64-bit number of seconds between two time points (negative spans allowed).
#pragma once

#include <cstdint>

class TimeSpan {
public:
    TimeSpan() = default;
    explicit TimeSpan(int64_t seconds) : seconds_(seconds) {}
    // ((days * 24 + hours) * 60 + minutes) * 60 + seconds, in 64 bits.
    TimeSpan(long days, int hours, int minutes, int seconds);

    int64_t GetTotalSeconds() const { return seconds_; }
    int64_t GetTimeSpan() const { return seconds_; }

    // Whole days, hours and minutes of the span, truncated toward zero.
    int64_t GetDays() const { return seconds_ / 86400; }
    int64_t GetTotalHours() const { return seconds_ / 3600; }
    int64_t GetTotalMinutes() const { return seconds_ / 60; }
    // The hours, minutes and seconds left over after the larger units (same sign as the span).
    int GetHours() const;
    int GetMinutes() const;
    int GetSeconds() const;

    TimeSpan operator+(TimeSpan other) const;
    TimeSpan operator-(TimeSpan other) const;
    TimeSpan& operator+=(TimeSpan other);
    TimeSpan& operator-=(TimeSpan other);

    // The comparisons give 1 or 0.
    int operator==(TimeSpan other) const { return seconds_ == other.seconds_; }
    int operator!=(TimeSpan other) const { return seconds_ != other.seconds_; }
    int operator<(TimeSpan other) const { return seconds_ < other.seconds_; }
    int operator>(TimeSpan other) const { return seconds_ > other.seconds_; }
    int operator<=(TimeSpan other) const { return seconds_ <= other.seconds_; }
    int operator>=(TimeSpan other) const { return seconds_ >= other.seconds_; }

private:
    int64_t seconds_ = 0;
};
