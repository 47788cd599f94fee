#include "LogText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "LogClock.h"

namespace qvEngine {

namespace {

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

size_t WriteTwoDigits(char* out, int value) {
    if (value < 0 || value > 99) {  // a failed clock reading shows as -1
        return static_cast<size_t>(std::snprintf(out, 12, "%d", value));
    }
    out[0] = static_cast<char>('0' + value / 10);
    out[1] = static_cast<char>('0' + value % 10);
    return 2;
}

}  // namespace

size_t Utf8PrefixWithinGbkBytes(const char* s, size_t len, size_t limit) {
    // No character is longer in GBK than in UTF-8, so a text of at most limit bytes fits whole.
    if (len <= limit) {
        return len;
    }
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

size_t CleanLogText(const char* text, size_t len, char* out) {
    const size_t kept = Utf8PrefixWithinGbkBytes(text, len, kMaxLogTextGbkBytes);
    for (size_t i = 0; i < kept; ++i) {
        out[i] = text[i] == '\r' || text[i] == '\n' ? ' ' : text[i];
    }
    return kept;
}

std::string CleanLogText(const char* text, size_t len) {
    char out[kLogTextBuffer];
    return std::string(out, CleanLogText(text, len, out));
}

size_t FormatLogText(char* out, const char* format, va_list args) {
    char expanded[kLogTextBuffer];
    const int n = std::vsnprintf(expanded, sizeof(expanded), format ? format : "", args);
    if (n < 0) {
        return 0;
    }
    const size_t len = std::min(static_cast<size_t>(n), sizeof(expanded) - 1);
    return CleanLogText(expanded, len, out);
}

size_t WriteTimeStamp(char* out) {
    const SLogTime t = LogClockNow();
    size_t n = WriteTwoDigits(out, t.Hour);
    out[n++] = ':';
    n += WriteTwoDigits(out + n, t.Minute);
    out[n++] = ':';
    n += WriteTwoDigits(out + n, t.Second);
    out[n++] = ':';
    out[n++] = ' ';
    return n;
}

}  // namespace qvEngine
