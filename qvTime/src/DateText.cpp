// Dates as text: "yyyy-mm-dd" out, "year-month-day" in. The reader is written by hand rather than
// with sscanf("%d-%d-%d"), whose result is undefined for a number that does not fit an int; the
// texts come from servers and files, so every input must have a defined answer.
#include <cctype>
#include <cstdio>
#include <optional>

#include "qvTime/TimeWrap.h"

namespace {

struct SDateFields {
    int Year = 0;
    int Month = 0;
    int Day = 0;
};

constexpr int kMaxYear = 9999;

// Reads one integer the way "%d" does (leading white space, an optional sign, decimal digits),
// refusing a number outside [0, limit]. Advances pos past what it read.
std::optional<int> ReadField(const std::string& text, size_t& pos, int limit) {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    const size_t first_digit = pos;
    int64_t value = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
        // Saturate: past the limit the exact value no longer matters, only that it is too large.
        if (value <= limit) {
            value = value * 10 + (text[pos] - '0');
        }
        ++pos;
    }
    if (pos == first_digit || value > limit || (negative && value != 0)) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

std::optional<SDateFields> ParseDate(const std::string& text) {
    size_t pos = 0;
    const std::optional<int> year = ReadField(text, pos, kMaxYear);
    if (!year || pos >= text.size() || text[pos++] != '-') {
        return std::nullopt;
    }
    const std::optional<int> month = ReadField(text, pos, 12);
    if (!month || pos >= text.size() || text[pos++] != '-') {
        return std::nullopt;
    }
    const std::optional<int> day = ReadField(text, pos, 31);
    if (!day || *month < 1 || *day < 1) {
        return std::nullopt;
    }
    return SDateFields{*year, *month, *day};
}

}  // namespace

std::string TimeWrap::Date2String(unsigned date) {
    int year, month, day;
    Date2YMD(date, year, month, day);
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
    return buffer;
}

unsigned TimeWrap::String2Date(const std::string& text) {
    const std::optional<SDateFields> fields = ParseDate(text);
    return fields ? YMD2Date(fields->Year, fields->Month, fields->Day) : 0;
}

int64_t TimeWrap::String2Local(const std::string& text) {
    const unsigned date = String2Date(text);
    return date == 0 ? -1 : Date2Local(date);
}

int64_t TimeWrap::String2Gmt(const std::string& text) {
    const unsigned date = String2Date(text);
    return date == 0 ? -1 : Date2Gmt(date);
}
