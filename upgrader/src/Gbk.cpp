#include "upgrader/Gbk.h"

#include <iconv.h>

#include <cerrno>

namespace upgrader {
namespace {

bool Convert(const char* to, const char* from, const std::string& in, std::string* out) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    std::string result(in.size() * 2 + 4, '\0');
    char* source = const_cast<char*>(in.data());
    size_t sourceLeft = in.size();
    char* target = result.data();
    size_t targetLeft = result.size();
    // Every GBK character has at most 2 bytes and every UTF-8 form of one at most 3, so the
    // buffer above always suffices for GBK to UTF-8 with 1.5x; twice the input covers both ways.
    const size_t done = iconv(cd, &source, &sourceLeft, &target, &targetLeft);
    iconv_close(cd);
    if (done == static_cast<size_t>(-1) || sourceLeft != 0) {
        return false;
    }
    result.resize(result.size() - targetLeft);
    *out = std::move(result);
    return true;
}

// The byte count of the UTF-8 sequence that starts with lead (1 for a stray byte).
size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0) {
        return 4;
    }
    if (lead >= 0xE0) {
        return 3;
    }
    if (lead >= 0xC0) {
        return 2;
    }
    return 1;
}

}  // namespace

bool ToGbk(const std::string& utf8, std::string* gbk) {
    return Convert("GBK", "UTF-8", utf8, gbk);
}

bool FromGbk(const std::string& gbk, std::string* utf8) {
    return Convert("UTF-8", "GBK", gbk, utf8);
}

std::string CutToGbkBytes(const std::string& utf8, size_t maxBytes) {
    std::string gbk;
    if (!ToGbk(utf8, &gbk)) {
        return {};
    }
    size_t used = 0;
    size_t cut = 0;
    while (cut < utf8.size()) {
        const size_t length = SequenceLength(static_cast<unsigned char>(utf8[cut]));
        const size_t bytes = length == 1 ? 1 : 2;  // GBK: ASCII one byte, everything else two
        if (used + bytes > maxBytes) {
            break;
        }
        used += bytes;
        cut += length;
    }
    return utf8.substr(0, cut);
}

}  // namespace upgrader
