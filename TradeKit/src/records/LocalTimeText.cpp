#include "LocalTimeText.h"

#include <array>
#include <ctime>

namespace tradeKit::records {

namespace {

constexpr int64_t kQuarter = 900;

struct KeptOffset {
    int64_t Quarter = -1;  // counts of seconds are unsigned: no quarter is negative
    long Offset = 0;       // seconds east of UTC
    // The zone the offset belongs to: tzset sets these anew.
    long Zone = 0;
    const char* StandardName = nullptr;
    const char* SummerName = nullptr;

    bool SameZone() const {
        return Zone == timezone && StandardName == tzname[0] && SummerName == tzname[1];
    }
};

// The local calendar fields of t (year to second).
bool LocalFields(int64_t t, tm& out) {
    thread_local std::array<KeptOffset, 16> kept;
    const int64_t quarter = t / kQuarter;
    KeptOffset& entry = kept[static_cast<size_t>(quarter) % kept.size()];
    if (entry.Quarter != quarter || !entry.SameZone()) {
        const time_t from = static_cast<time_t>(quarter * kQuarter);
        const time_t to = from + kQuarter - 1;
        tm first;
        tm last;
        if (localtime_r(&from, &first) == nullptr || localtime_r(&to, &last) == nullptr) {
            return false;
        }
        if (first.tm_gmtoff != last.tm_gmtoff) {
            // The offset changes inside this quarter.
            const time_t value = static_cast<time_t>(t);
            return localtime_r(&value, &out) != nullptr;
        }
        entry = {quarter, first.tm_gmtoff, timezone, tzname[0], tzname[1]};
    }
    const time_t shifted = static_cast<time_t>(t + entry.Offset);
    return gmtime_r(&shifted, &out) != nullptr;
}

}  // namespace

void LocalTimeText(uint32_t seconds, std::string& out) {
    tm fields;
    if (!LocalFields(static_cast<int64_t>(seconds), fields)) {
        out.clear();
        return;
    }
    // Every unsigned 32-bit count lies in the years 1970 to 2106: four digits.
    char text[19];
    const auto two = [&text](int at, int value) {
        text[at] = static_cast<char>('0' + value / 10 % 10);
        text[at + 1] = static_cast<char>('0' + value % 10);
    };
    const int year = fields.tm_year + 1900;
    two(0, year / 100);
    two(2, year % 100);
    text[4] = '-';
    two(5, fields.tm_mon + 1);
    text[7] = '-';
    two(8, fields.tm_mday);
    text[10] = ' ';
    two(11, fields.tm_hour);
    text[13] = ':';
    two(14, fields.tm_min);
    text[16] = ':';
    two(17, fields.tm_sec);
    out.assign(text, sizeof text);
}

}  // namespace tradeKit::records
