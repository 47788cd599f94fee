// Feeds arbitrary answer texts to the history answer reader that works on the text, beside the
// parsed reader: the first byte picks the answer kind (bits 0-1: minute page, day page,
// continuous-contract days, continuous-contract minutes), the bars the lists already hold (bit 2)
// and the cap (bits 3-7: 0 to 30, or no cap at 31); the rest is the answer text. The text reader
// either declines with its list untouched, or takes a text that parses into an answer of its kind
// and reads the same bars and counts as the parsed reader.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "PageDiff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    static constexpr int kCodes[] = {504, 505, 50011, 50005};
    const int code = kCodes[data[0] & 3];
    const size_t held = (data[0] >> 2) & 1;
    const size_t cap = (data[0] >> 3) == 31 ? 1000000 : held + (data[0] >> 3);
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const market::test::SPageDiff diff = market::test::ComparePageReads(text, code, held, cap);
    if (!diff.difference.empty()) {
        std::fprintf(stderr, "readers differ: %s\n", diff.difference.c_str());
        std::abort();
    }
    return 0;
}
