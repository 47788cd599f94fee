#include "qvTime/GmtTime.h"

#include "Calendar.h"
#include "qvTime/TimeWrap.h"

GmtTime::GmtTime(int64_t t) : time_(t) {
    BreakDown();
}

GmtTime::GmtTime(int year, int month, int day, int hour, int minute, int second)
    : time_(qvTimeCalendar::UtcFieldsToSeconds(year, month, day, hour, minute, second)) {
    BreakDown();
}

void GmtTime::BreakDown() {
    if (!qvTimeCalendar::BreakDownUtc(time_, fields_)) {
        time_ = -1;
        fields_ = tm{};
    }
}

int GmtTime::GetYear() const {
    return time_ == -1 ? 0 : qvTimeCalendar::YearOf(fields_);
}

int GmtTime::GetMonth() const {
    return time_ == -1 ? 0 : fields_.tm_mon + 1;
}

int GmtTime::GetDay() const {
    return time_ == -1 ? 0 : fields_.tm_mday;
}

int GmtTime::GetDayOfWeek() const {
    return time_ == -1 ? 0 : qvTimeCalendar::DayOfWeekFromSunday(fields_);
}

int GmtTime::GetHour() const {
    return time_ == -1 ? -1 : fields_.tm_hour;
}

int GmtTime::GetMinute() const {
    return time_ == -1 ? -1 : fields_.tm_min;
}

int GmtTime::GetSecond() const {
    return time_ == -1 ? -1 : fields_.tm_sec;
}

std::string GmtTime::Format(const char* fmt) const {
    // -1 marks a failed value here; formatting it would print 1969-12-31 23:59:59 as if it were a
    // real time, while the getters of the same object report failure.
    if (time_ == -1) {
        return std::string();
    }
    return TimeWrap(time_).FormatGmt(fmt);
}
