#include "QuoteLogLine.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace market {

namespace {

// A bounded writer into a fixed buffer: what does not fit is cut.
class CLineBuffer {
public:
    void Text(const char* text, size_t size) {
        const size_t n = std::min(size, kQuoteLogLineMax - size_);
        std::memcpy(buffer_ + size_, text, n);
        size_ += n;
    }
    template <size_t N>
    void Literal(const char (&text)[N]) {
        Text(text, N - 1);
    }
    void Number(int64_t value) {
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        Text(digits, static_cast<size_t>(result.ptr - digits));
    }
    // Bytes from the wire: printable ones as they are, the others as \xNN.
    void Escaped(const char* text, size_t size, bool asciiOnly) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        for (size_t i = 0; i < size; ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            if (byte < 0x20 || byte == 0x7F || (asciiOnly && byte >= 0x80)) {
                const char escape[4] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
                Text(escape, sizeof escape);
            } else {
                Text(text + i, 1);
            }
        }
    }
    void CopyTo(std::string& out) const { out.assign(buffer_, size_); }

private:
    char buffer_[kQuoteLogLineMax + 1];
    size_t size_ = 0;
};

}  // namespace

void FormatQuoteLogLine(const SMarketInfo& tick,
                        const char* timeText,
                        size_t timeLength,
                        const std::string* code,
                        uint32_t instrumentNo,
                        std::string& out) {
    CLineBuffer line;
    line.Literal("\t深度行情\t");
    line.Escaped(timeText, timeLength, true);
    line.Literal("\t");
    if (code != nullptr) {
        line.Escaped(code->data(), code->size(), false);
    } else {
        line.Literal("#");
        line.Number(instrumentNo);
    }
    line.Literal("\t");
    line.Number(tick.LastPrice);
    line.Literal("\t总手数:");
    line.Number(tick.Volume);
    if (tick.LevelCount > 0) {
        line.Literal(" 买1:");
        line.Number(tick.BidPrice[0]);
        line.Literal(" 卖1:");
        line.Number(tick.AskPrice[0]);
    }
    line.CopyTo(out);
}

}  // namespace market
