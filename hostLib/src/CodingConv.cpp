#include "hostLib/CodingConv.h"

#include <iconv.h>

#include <strings.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace hostLib {

namespace {

constexpr char kUtf8Replacement[] = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence at p (at most n bytes available), or 0 when invalid.
size_t Utf8SequenceLength(const unsigned char* p, size_t n) {
    if (n == 0) {
        return 0;
    }
    const unsigned char c = p[0];
    size_t len = 0;
    unsigned minimum = 0;
    unsigned code = 0;
    if (c < 0x80) {
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        len = 2, minimum = 0x80, code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3, minimum = 0x800, code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4, minimum = 0x10000, code = c & 0x07;
    } else {
        return 0;
    }
    if (n < len) {
        return 0;
    }
    for (size_t i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (p[i] & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return len;
}

bool IsUtf8Name(const std::string& coding) {
    return strcasecmp(coding.c_str(), "UTF-8") == 0 || strcasecmp(coding.c_str(), "UTF8") == 0;
}

// Codings that write every ASCII character as the same single byte: an ASCII text (most
// requests) is the same in all of them and needs no converter.
bool KeepsAscii(const std::string& coding) {
    static constexpr const char* kNames[] = {"UTF-8", "UTF8", "GBK", "GB2312", "GB18030", "CP936"};
    for (const char* name : kNames) {
        if (strcasecmp(coding.c_str(), name) == 0) {
            return true;
        }
    }
    return false;
}

// Eight bytes at a time: a byte at or above 0x80 sets its high bit in the words' union.
bool IsAscii(std::string_view text) {
    constexpr uint64_t kHighs = 0x8080808080808080ULL;
    const char* p = text.data();
    const char* const end = p + text.size();
    uint64_t highs = 0;
    for (uint64_t word = 0; end - p >= 8; p += 8) {
        std::memcpy(&word, p, sizeof word);
        highs |= word;
    }
    for (; p != end; ++p) {
        highs |= static_cast<unsigned char>(*p);
    }
    return (highs & kHighs) == 0;
}

bool IsValidUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t at = 0; at < text.size();) {
        const size_t length = Utf8SequenceLength(p + at, text.size() - at);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// Opening a converter costs more than converting a request, so each thread keeps the ones it
// opened (an iconv descriptor must not be used by two threads at once), one per pair of codings.
class ConverterCache {
public:
    ConverterCache() = default;
    ConverterCache(const ConverterCache&) = delete;
    ConverterCache& operator=(const ConverterCache&) = delete;
    ~ConverterCache() {
        for (const SEntry& entry : entries_) {
            iconv_close(entry.cd);
        }
    }

    // The converter from `from` to `to`, or kNoConverter when iconv knows either coding not.
    iconv_t Get(const char* to, const char* from) {
        for (const SEntry& entry : entries_) {
            if (entry.to == to && entry.from == from) {
                return entry.cd;
            }
        }
        iconv_t cd = iconv_open(to, from);
        if (cd == kNoConverter) {
            return kNoConverter;  // not kept: a caller's unknown coding must not grow the cache
        }
        entries_.push_back(SEntry{to, from, cd});
        return cd;
    }

private:
    struct SEntry {
        std::string to;
        std::string from;
        iconv_t cd;
    };
    std::vector<SEntry> entries_;
};

iconv_t CachedConverter(const char* to, const char* from) {
    thread_local ConverterCache cache;
    return cache.Get(to, from);
}

// Converts with iconv, replacing what cannot be converted. skip() tells how many input bytes an
// unconvertible spot covers; replacement is written in its place.
template <typename SkipFn>
bool Convert(const char* to,
             const char* from,
             std::string_view in,
             std::string& out,
             const char* replacement,
             SkipFn skip) {
    iconv_t cd = CachedConverter(to, from);
    if (cd == kNoConverter) {
        return false;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // start in the initial state
    std::string result;
    result.reserve(in.size() * 3 / 2 + 16);
    char buf[4096];
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    while (inLeft > 0) {
        char* outPtr = buf;
        size_t outLeft = sizeof buf;
        size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        result.append(buf, sizeof buf - outLeft);
        if (r != static_cast<size_t>(-1)) {
            continue;
        }
        if (errno == E2BIG) {
            continue;  // the buffer was emptied into result; go on
        }
        // EILSEQ or EINVAL (a truncated character at the end): replace and step over it.
        size_t n = skip(reinterpret_cast<const unsigned char*>(inPtr), inLeft);
        n = n == 0 ? 1 : std::min(n, inLeft);
        result += replacement;
        inPtr += n;
        inLeft -= n;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    }
    out.swap(result);
    return true;
}

// A UTF-8 source: step over a whole valid character that the target lacks, or one invalid byte.
size_t SkipUtf8(const unsigned char* p, size_t n) {
    return Utf8SequenceLength(p, n);
}
// Any other source: step over one byte.
size_t SkipOneByte(const unsigned char*, size_t) {
    return 1;
}

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

}  // namespace

bool CCodingConv::KeepsBytes(const std::string& coding, std::string_view utf8) {
    return IsAscii(utf8) && KeepsAscii(coding);
}

bool CCodingConv::FromUTF8(const std::string& coding, const std::string& utf8, std::string& out) {
    if (KeepsBytes(coding, utf8)) {
        out = utf8;
        return true;
    }
    const char* replacement = IsUtf8Name(coding) ? kUtf8Replacement : "?";
    return Convert(coding.c_str(), "UTF-8", utf8, out, replacement, SkipUtf8);
}

bool CCodingConv::ToUTF8(const std::string& coding, std::string_view text, std::string& out) {
    if (IsAscii(text) && KeepsAscii(coding)) {
        out.assign(text);
        return true;
    }
    if (IsUtf8Name(coding)) {
        return Convert("UTF-8", "UTF-8", text, out, kUtf8Replacement, SkipUtf8);
    }
    return Convert("UTF-8", coding.c_str(), text, out, kUtf8Replacement, SkipOneByte);
}

bool CCodingConv::ToUTF8View(const std::string& coding,
                             std::string_view text,
                             std::string& storage,
                             std::string_view& out) {
    if ((KeepsAscii(coding) && IsAscii(text)) || (IsUtf8Name(coding) && IsValidUtf8(text))) {
        out = text;
        return true;
    }
    if (!ToUTF8(coding, text, storage)) {
        return false;
    }
    out = storage;
    return true;
}

std::string CCodingConv::GBKToUTF8(const std::string& gbk) {
    std::string out;
    ToUTF8("GBK", gbk, out);
    return out;
}

std::string CCodingConv::UTF8ToGBK(const std::string& utf8) {
    std::string out;
    FromUTF8("GBK", utf8, out);
    return out;
}

std::string CCodingConv::GB2312_2_UTF8(const std::string& gbk) {
    return GBKToUTF8(gbk);
}

size_t CCodingConv::GB2312_2_UTF8(const char* gbk, char* out, size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string utf8 = GBKToUTF8(gbk ? std::string(gbk) : std::string());
    size_t take = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    while (take < utf8.size()) {
        size_t len = Utf8SequenceLength(p + take, utf8.size() - take);
        len = len == 0 ? 1 : len;
        if (take + len > size - 1) {
            break;
        }
        take += len;
    }
    std::memcpy(out, utf8.data(), take);
    out[take] = '\0';
    return take;
}

std::string CCodingConv::UrlEncode(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if (IsUnreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string CCodingConv::UrlDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = HexValue(text[i + 1]);
            const int lo = HexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace hostLib
