#include "qvTime/TimeWrap.h"

#include "Calendar.h"
#include "WrappingMath.h"

using qvTimeCalendar::BreakDownLocal;
using qvTimeCalendar::BreakDownUtc;

namespace {

constexpr int kBeijinOffsetSeconds = 8 * 3600;
// strftime writes into a buffer of this size: at most 127 characters and the terminator.
constexpr size_t kFormatBufferSize = 128;

std::string FormatFields(const char* fmt, const tm& fields) {
    char buffer[kFormatBufferSize];
    // 0 both for a text that does not fit and for an empty one: either way the result is empty.
    const size_t length = strftime(buffer, sizeof buffer, fmt, &fields);
    return std::string(buffer, length);
}

}  // namespace

TimeWrap::TimeWrap(int year, int month, int day, int hour, int minute, int second, int dst)
    : time_(qvTimeCalendar::LocalFieldsToInstant(year, month, day, hour, minute, second, dst)) {}

TimeWrap::TimeWrap(unsigned short dosDate, unsigned short dosTime, int dst) {
    const int second = (dosTime & 0x1F) * 2;
    const int minute = (dosTime >> 5) & 0x3F;
    const int hour = dosTime >> 11;
    const int day = dosDate & 0x1F;
    const int month = (dosDate >> 5) & 0x0F;
    const int year = 1980 + (dosDate >> 9);
    time_ = qvTimeCalendar::LocalFieldsToInstant(year, month, day, hour, minute, second, dst);
    if (time_ == -1) {
        time_ = GetTickCount().GetTime();
    }
}

TimeWrap& TimeWrap::operator=(int64_t t) {
    time_ = t;
    return *this;
}

TimeWrap TimeWrap::GetTickCount() {
    return TimeWrap(static_cast<int64_t>(time(nullptr)));
}

tm* TimeWrap::GetLocalTm(tm* out) const {
    return out != nullptr && BreakDownLocal(time_, *out) ? out : nullptr;
}

tm* TimeWrap::GetGmtTm(tm* out) const {
    return out != nullptr && BreakDownUtc(time_, *out) ? out : nullptr;
}

int TimeWrap::GetYear() const {
    tm fields;
    return BreakDownLocal(time_, fields) ? qvTimeCalendar::YearOf(fields) : 0;
}

int TimeWrap::GetMonth() const {
    tm fields;
    return BreakDownLocal(time_, fields) ? fields.tm_mon + 1 : 0;
}

int TimeWrap::GetDay() const {
    tm fields;
    return BreakDownLocal(time_, fields) ? fields.tm_mday : 0;
}

int TimeWrap::GetHour() const {
    tm fields;
    return BreakDownLocal(time_, fields) ? fields.tm_hour : -1;
}

int TimeWrap::GetMinute() const {
    tm fields;
    return BreakDownLocal(time_, fields) ? fields.tm_min : -1;
}

int TimeWrap::GetSecond() const {
    tm fields;
    return BreakDownLocal(time_, fields) ? fields.tm_sec : -1;
}

int TimeWrap::GetDayOfWeek() const {
    tm fields;
    return BreakDownLocal(time_, fields) ? qvTimeCalendar::DayOfWeekFromSunday(fields) : 0;
}

std::string TimeWrap::Format(const char* fmt) const {
    tm fields;
    if (fmt == nullptr || !BreakDownLocal(time_, fields)) {
        return std::string();
    }
    return FormatFields(fmt, fields);
}

std::string TimeWrap::FormatGmt(const char* fmt) const {
    tm fields;
    if (fmt == nullptr || !BreakDownUtc(time_, fields)) {
        return std::string();
    }
    return FormatFields(fmt, fields);
}

TimeWrap TimeWrap::operator+(TimeSpan span) const {
    return TimeWrap(qvTimeMath::WrappingAdd(time_, span.GetTimeSpan()));
}

TimeWrap TimeWrap::operator-(TimeSpan span) const {
    return TimeWrap(qvTimeMath::WrappingSub(time_, span.GetTimeSpan()));
}

TimeSpan TimeWrap::operator-(TimeWrap other) const {
    return TimeSpan(qvTimeMath::WrappingSub(time_, other.time_));
}

TimeWrap& TimeWrap::operator+=(TimeSpan span) {
    time_ = qvTimeMath::WrappingAdd(time_, span.GetTimeSpan());
    return *this;
}

TimeWrap& TimeWrap::operator-=(TimeSpan span) {
    time_ = qvTimeMath::WrappingSub(time_, span.GetTimeSpan());
    return *this;
}

int TimeWrap::BeijinTimeZone() {
    return kBeijinOffsetSeconds;
}

int64_t TimeWrap::Beijin2Gmt(int64_t t) {
    return qvTimeMath::WrappingAdd(t, kBeijinOffsetSeconds);
}

int64_t TimeWrap::Gmt2Beijin(int64_t t) {
    return qvTimeMath::WrappingSub(t, kBeijinOffsetSeconds);
}

int64_t TimeWrap::Local2Gmt(int64_t t) {
    tm fields;
    if (!BreakDownLocal(t, fields)) {
        return -1;
    }
    return static_cast<int64_t>(timegm(&fields));
}

int64_t TimeWrap::Gmt2Local(int64_t t) {
    tm fields;
    if (t == -1 || !BreakDownUtc(t, fields)) {
        return -1;
    }
    fields.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&fields));
}

void TimeWrap::Date2YMD(unsigned date, int& year, int& month, int& day) {
    year = static_cast<int>(date / 10000);
    month = static_cast<int>(date % 10000 / 100);
    day = static_cast<int>(date % 100);
}

unsigned TimeWrap::YMD2Date(int year, int month, int day) {
    // Unsigned arithmetic: fields that cannot make a yyyymmdd number wrap instead of overflowing.
    return static_cast<unsigned>(year) * 10000u + static_cast<unsigned>(month) * 100u +
           static_cast<unsigned>(day);
}

unsigned TimeWrap::Gmt2Date(int64_t t) {
    tm fields;
    if (t == -1 || !BreakDownUtc(t, fields)) {
        return 0;
    }
    return qvTimeCalendar::PackDate(fields);
}

unsigned TimeWrap::Local2Date(int64_t t) {
    tm fields;
    return BreakDownLocal(t, fields) ? qvTimeCalendar::PackDate(fields) : 0;
}

int64_t TimeWrap::Date2Gmt(unsigned date) {
    int year, month, day;
    Date2YMD(date, year, month, day);
    return qvTimeCalendar::UtcFieldsToSeconds(year, month, day, 0, 0, 0);
}

int64_t TimeWrap::Date2Local(unsigned date) {
    int year, month, day;
    Date2YMD(date, year, month, day);
    return qvTimeCalendar::LocalFieldsToInstant(year, month, day, 0, 0, 0, -1);
}
