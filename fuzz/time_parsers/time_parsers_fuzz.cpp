// Feeds arbitrary text to the date readers and checks what must hold for every input: a text is
// either no date (0 and -1 everywhere) or a date in range that prints and reads back to itself, at
// UTC midnight. The same text then serves as a strftime pattern, whose result must fit the buffer.
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "qvTime/GmtTime.h"
#include "qvTime/TimeWrap.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void CheckDate(const std::string& text) {
    const unsigned date = TimeWrap::String2Date(text);
    const int64_t gmt = TimeWrap::String2Gmt(text);
    const int64_t local = TimeWrap::String2Local(text);
    if (date == 0) {
        Require(gmt == -1 && local == -1);
        return;
    }
    int year = 0, month = 0, day = 0;
    TimeWrap::Date2YMD(date, year, month, day);
    Require(year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31);
    Require(TimeWrap::String2Date(TimeWrap::Date2String(date)) == date);
    Require(gmt == TimeWrap::Date2Gmt(date) && local == TimeWrap::Date2Local(date));
    const GmtTime midnight(gmt);
    Require(midnight.GetHour() == 0 && midnight.GetMinute() == 0 && midnight.GetSecond() == 0);
}

void CheckFormat(const std::string& text) {
    const TimeWrap t(TimeWrap::String2Gmt(text));
    Require(t.FormatGmt(text.c_str()).size() <= 127);
    Require(t.Format(text.c_str()).size() <= 127);
    Require(GmtTime(t.GetTime()).Format(text.c_str()).size() <= 127);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A fixed zone with half-hour offset, so that runs repeat on any machine.
    static const bool zoneSet = [] {
        setenv("TZ", "Asia/Kolkata", 1);
        tzset();
        return true;
    }();
    (void)zoneSet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckDate(text);
    CheckFormat(text);
    return 0;
}
