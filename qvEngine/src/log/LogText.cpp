#include "LogText.h"

#include <cstdio>

namespace qvEngine {

namespace {

// Longer than any text that fits the limit: 1999 GBK bytes are at most ~3000 UTF-8 bytes.
constexpr size_t kFormatBuffer = 4096;

size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xC0 && lead < 0xE0) {
        return 2;
    }
    if (lead >= 0xE0 && lead < 0xF0) {
        return 3;
    }
    if (lead >= 0xF0 && lead < 0xF8) {
        return 4;
    }
    return 1;
}

}  // namespace

size_t Utf8PrefixWithinGbkBytes(const char* s, size_t len, size_t limit) {
    size_t i = 0;
    size_t gbk = 0;
    while (i < len) {
        size_t n = SequenceLength(static_cast<unsigned char>(s[i]));
        if (i + n > len) {
            n = 1;
        }
        for (size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                n = 1;
                break;
            }
        }
        const size_t width = n == 1 ? 1 : (n == 4 ? 4 : 2);
        if (gbk + width > limit) {
            break;
        }
        gbk += width;
        i += n;
    }
    return i;
}

std::string CleanLogText(const char* text, size_t len) {
    std::string clean(text, Utf8PrefixWithinGbkBytes(text, len, kMaxLogTextGbkBytes));
    for (char& c : clean) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return clean;
}

std::string FormatLogText(const char* format, va_list args) {
    char buf[kFormatBuffer];
    const int n = std::vsnprintf(buf, sizeof(buf), format ? format : "", args);
    if (n < 0) {
        return {};
    }
    const size_t len =
        static_cast<size_t>(n) < sizeof(buf) ? static_cast<size_t>(n) : sizeof(buf) - 1;
    return CleanLogText(buf, len);
}

}  // namespace qvEngine
