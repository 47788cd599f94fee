#include "Calendar.h"

#include <climits>

namespace qvTimeCalendar {

static_assert(sizeof(time_t) == sizeof(int64_t), "time values are 64-bit counts of seconds");

namespace {

constexpr int kTmYearBase = 1900;

// Year + 1900 must fit an int for every getter and for the yyyymmdd packing.
bool YearFitsInt(const tm& fields) {
    return fields.tm_year <= INT_MAX - kTmYearBase;
}

// Fills the fields of a calendar time for mktime/timegm. The caller's year and month are shifted
// to the record's origin (1900, month 0); values so extreme that the shift itself would overflow
// are refused rather than wrapped.
bool FillFields(int year, int month, int day, int hour, int minute, int second, tm& out) {
    if (year < INT_MIN + kTmYearBase || month == INT_MIN) {
        return false;
    }
    out = tm{};
    out.tm_year = year - kTmYearBase;
    out.tm_mon = month - 1;
    out.tm_mday = day;
    out.tm_hour = hour;
    out.tm_min = minute;
    out.tm_sec = second;
    return true;
}

}  // namespace

bool BreakDownUtc(int64_t t, tm& out) {
    const time_t value = static_cast<time_t>(t);
    return gmtime_r(&value, &out) != nullptr && YearFitsInt(out);
}

bool BreakDownLocal(int64_t t, tm& out) {
    const time_t value = static_cast<time_t>(t);
    return localtime_r(&value, &out) != nullptr && YearFitsInt(out);
}

int64_t UtcFieldsToSeconds(int year, int month, int day, int hour, int minute, int second) {
    tm fields;
    if (!FillFields(year, month, day, hour, minute, second, fields)) {
        return -1;
    }
    return static_cast<int64_t>(timegm(&fields));
}

int64_t
LocalFieldsToInstant(int year, int month, int day, int hour, int minute, int second, int dst) {
    tm fields;
    if (!FillFields(year, month, day, hour, minute, second, fields)) {
        return -1;
    }
    fields.tm_isdst = dst;
    return static_cast<int64_t>(mktime(&fields));
}

int YearOf(const tm& fields) {
    return fields.tm_year + kTmYearBase;
}

unsigned PackDate(const tm& fields) {
    const int64_t year = static_cast<int64_t>(fields.tm_year) + kTmYearBase;
    constexpr int64_t kLastPackableYear = (UINT32_MAX - 1231) / 10000;
    if (year < 0 || year > kLastPackableYear) {
        return 0;
    }
    return static_cast<unsigned>(year * 10000 + (fields.tm_mon + 1) * 100 + fields.tm_mday);
}

}  // namespace qvTimeCalendar
