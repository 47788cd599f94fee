#include "settlement/SettlementFormat.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "qvTime/TimeWrap.h"

namespace settlement {

namespace {

constexpr int kMaxDecimals = 18;

std::string Printf(const char* format, int precision, double value) {
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, format, precision, value);
    if (n < 0) {
        return std::string();
    }
    if (static_cast<size_t>(n) < sizeof buffer) {
        return std::string(buffer, static_cast<size_t>(n));
    }
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, precision, value);
    text.resize(static_cast<size_t>(n));
    return text;
}

}  // namespace

std::string FormatMoney(int64_t hundredths) {
    return Printf("%.*f", 2, static_cast<double>(hundredths) * 0.01);
}

std::string FormatPrice(int64_t value, int decimals) {
    if (decimals < 0) {
        return std::string();
    }
    if (decimals > kMaxDecimals) {
        decimals = kMaxDecimals;
    }
    return Printf("%.*f", decimals, static_cast<double>(value) * std::pow(0.1, decimals));
}

std::string FormatRate(double rate) {
    return Printf("%.*f", 4, rate);
}

std::string ColourOf(int64_t value) {
    return value > 0 ? "red" : value == 0 ? "black" : "green";
}

std::string ExchangeName(int exchange) {
    static const char* const kNames[] = {"SHFE", "DCE", "CFFEX", "CZCE", "VMARKET", "JINWAI"};
    return exchange >= 1 && exchange <= 6 ? kNames[exchange - 1] : "";
}

std::string FormatBeijingTime(int64_t seconds, const char* pattern) {
    return TimeWrap(TimeWrap::Beijin2Gmt(seconds)).FormatGmt(pattern);
}

std::string FormatNote(const std::string& comment) {
    constexpr size_t kWidth = 42;
    return comment.size() >= kWidth ? comment : std::string(kWidth - comment.size(), ' ') + comment;
}

std::string FormatCount(int64_t count) {
    return "共" + std::to_string(count) + "条";
}

int64_t ClampToInt64(double x) {
    if (std::isnan(x)) {
        return 0;
    }
    // 2^63 is exactly representable; everything at or above it saturates.
    constexpr double kTop = 9223372036854775808.0;
    if (x >= kTop) {
        return std::numeric_limits<int64_t>::max();
    }
    if (x <= -kTop) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(std::trunc(x));
}

int64_t RoundedProduct(double a, double b) {
    const double x = a * b;
    return ClampToInt64(x > 0 ? x + 0.5 : x - 0.5);
}

int64_t TruncatedProduct(double a, double b) {
    return ClampToInt64(a * b);
}

int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    return sum;
}

int64_t SaturatingSub(int64_t a, int64_t b) {
    int64_t difference = 0;
    if (__builtin_sub_overflow(a, b, &difference)) {
        return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    return difference;
}

void AppendEscapedHtml(std::string& out, const std::string& text) {
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t special = text.find_first_of("&<>\"'", pos);
        if (special == std::string::npos) {
            out.append(text, pos, std::string::npos);
            return;
        }
        out.append(text, pos, special - pos);
        switch (text[special]) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += "&#39;";
                break;
        }
        pos = special + 1;
    }
}

std::string EscapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    AppendEscapedHtml(out, text);
    return out;
}

}  // namespace settlement
