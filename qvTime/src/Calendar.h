// Conversions between seconds and calendar fields, shared by TimeWrap and GmtTime. They wrap the
// C library's reentrant conversions with a record of the caller's own, and turn every case that
// would overflow an int field or the yyyymmdd number into a failure.
#pragma once

#include <cstdint>
#include <ctime>

namespace qvTimeCalendar {

// Fills out with the UTC / local fields of t; false when t cannot be broken down, or when its year
// does not fit an int.
bool BreakDownUtc(int64_t t, tm& out);
bool BreakDownLocal(int64_t t, tm& out);

// Seconds of calendar fields (month 1-12, any field out of range is normalised) read as UTC / as
// local time; -1 when not representable. dst follows tm_isdst: > 0 summer time, 0 not, < 0 decide.
int64_t UtcFieldsToSeconds(int year, int month, int day, int hour, int minute, int second);
int64_t
LocalFieldsToInstant(int year, int month, int day, int hour, int minute, int second, int dst);

// The calendar year of broken-down fields (tm_year + 1900, which BreakDown* keep within an int).
int YearOf(const tm& fields);
// yyyymmdd of broken-down fields; 0 for a year the number cannot hold (before 0 or after 429496).
unsigned PackDate(const tm& fields);

// Day of week counted 1 = Sunday ... 7 = Saturday.
inline int DayOfWeekFromSunday(const tm& fields) {
    return fields.tm_wday + 1;
}

}  // namespace qvTimeCalendar
