#include "history/PageText.h"

#include <cstdint>

#include "history/KLineHistoryCmds.h"

namespace market {

namespace {

// Integers of more digits go to the parsed path, which knows the 64-bit limits.
constexpr ptrdiff_t kMaxDigits = 18;

// Reads the tokens of the plain shape; every call consumes its token and the white space before
// it, or reports false (the text is then not of the shape, and the caller gives up).
class CTextCursor {
public:
    explicit CTextCursor(std::string_view text)
        : p_(text.data()), end_(text.data() + text.size()) {}

    bool Take(char c) {
        SkipSpace();
        if (p_ == end_ || *p_ != c) {
            return false;
        }
        ++p_;
        return true;
    }

    // Text of printable ASCII without escapes.
    bool Text(std::string_view& out) {
        if (!Take('"')) {
            return false;
        }
        const char* const start = p_;
        for (; p_ != end_; ++p_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                out = {start, static_cast<size_t>(p_ - start)};
                ++p_;
                return true;
            }
            if (c < 0x20 || c > 0x7E || c == '\\') {
                return false;
            }
        }
        return false;
    }

    // An integer without fraction or exponent (the token after it must be structural, which the
    // next call checks) and without leading zeros.
    bool Integer(int64_t& out) {
        SkipSpace();
        const bool negative = p_ != end_ && *p_ == '-';
        if (negative) {
            ++p_;
        }
        const char* const start = p_;
        int64_t value = 0;
        for (; p_ != end_ && *p_ >= '0' && *p_ <= '9'; ++p_) {
            if (p_ - start == kMaxDigits) {
                return false;
            }
            value = value * 10 + (*p_ - '0');
        }
        const ptrdiff_t digits = p_ - start;
        if (digits == 0 || (*start == '0' && digits > 1)) {
            return false;
        }
        out = negative ? -value : value;
        return true;
    }

    bool AtEnd() {
        SkipSpace();
        return p_ == end_;
    }

private:
    void SkipSpace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) {
            ++p_;
        }
    }

    const char* p_;
    const char* const end_;
};

// The members an item may hold, each once.
enum EMember : unsigned {
    kNoMember = 0,
    kSequence = 1,
    kSeq = 2,
    kTradingDay = 4,
    kDate = 8,
    kKline = 16,  // the bar: "kline", or "dkline" in a continuous-contract day answer
};

// The members an item of the kind may hold; any other name sends the text to the parsed path.
EMember MemberOf(std::string_view name, EBarAnswer kind) {
    const bool continuous =
        kind == EBarAnswer::kContinuousDay || kind == EBarAnswer::kContinuousMinute;
    if (name == "trading_day") {
        return kTradingDay;
    }
    if (name == (kind == EBarAnswer::kContinuousDay ? "dkline" : "kline")) {
        return kKline;
    }
    if (name == "date") {
        return kDate;
    }
    if (name == "sequence") {
        return kind != EBarAnswer::kContinuousDay ? kSequence : kNoMember;
    }
    return name == "seq" && !continuous ? kSeq : kNoMember;
}

// ["code", open, close, high, low, average, volume]
bool ReadBar(CTextCursor& in, SPagedItem& f) {
    return in.Take('[') && in.Text(f.code) && in.Take(',') && in.Integer(f.open) && in.Take(',') &&
           in.Integer(f.close) && in.Take(',') && in.Integer(f.high) && in.Take(',') &&
           in.Integer(f.low) && in.Take(',') && in.Integer(f.average) && in.Take(',') &&
           in.Integer(f.volume) && in.Take(']');
}

bool ReadItem(CTextCursor& in, EBarAnswer kind, SPagedItem& f) {
    if (!in.Take('{')) {
        return false;
    }
    if (in.Take('}')) {
        return true;
    }
    unsigned seen = 0;
    int64_t sequence = 0;
    int64_t seq = 0;
    std::string_view tradingDay;
    std::string_view date;
    do {
        std::string_view name;
        if (!in.Text(name) || !in.Take(':')) {
            return false;
        }
        const EMember member = MemberOf(name, kind);
        if (member == kNoMember || (seen & member) != 0) {
            return false;
        }
        seen |= member;
        bool ok = false;
        switch (member) {
            case kSequence:
                ok = in.Integer(sequence);
                break;
            case kSeq:
                ok = in.Integer(seq);
                break;
            case kTradingDay:
                ok = in.Text(tradingDay);
                break;
            case kDate:
                ok = in.Text(date);
                break;
            case kKline:
                ok = ReadBar(in, f);
                break;
            case kNoMember:
                break;
        }
        if (!ok) {
            return false;
        }
    } while (in.Take(','));
    if (!in.Take('}')) {
        return false;
    }
    f.is_bar = (seen & kKline) != 0;
    f.has_sequence = (seen & (kSequence | kSeq)) != 0;
    f.sequence = (seen & kSequence) != 0 ? sequence : seq;
    f.day = kind == EBarAnswer::kMinutePage || (seen & kTradingDay) != 0 ? tradingDay : date;
    return true;
}

// The items of the answer, up to the bracket that closes their array.
bool ReadItems(CTextCursor& in, CPageReader& reader, EBarAnswer kind) {
    if (in.Take(']')) {
        return true;
    }
    do {
        SPagedItem item;
        if (!ReadItem(in, kind, item)) {
            return false;
        }
        // Past the cap the rest is still checked: a text the parsed path refuses is refused here.
        if (reader.Room()) {
            reader.Add(item);
        }
    } while (in.Take(','));
    return in.Take(']');
}

// [code, "identifier", then what follows: the items' array opened.
bool ReadHead(CTextCursor& in, int code) {
    int64_t answer = 0;
    std::string_view id;
    return in.Take('[') && in.Integer(answer) && answer == code && in.Take(',') && in.Text(id) &&
           in.Take(',');
}

// Reads the items and the closing brackets after them; the list as it was when the text is not
// of the shape.
std::optional<SPageRead> ReadRest(CTextCursor& in,
                                  EBarAnswer kind,
                                  const std::string& code,
                                  int closers,
                                  BarList& out,
                                  size_t cap) {
    const size_t before = out.size();
    CPageReader reader(kind, out, cap, code);
    bool ok = ReadItems(in, reader, kind);
    for (int k = 0; ok && k < closers; ++k) {
        ok = in.Take(']');
    }
    if (!ok || !in.AtEnd()) {
        out.erase(out.begin() + static_cast<ptrdiff_t>(before), out.end());
        return std::nullopt;
    }
    return reader.Read();
}

}  // namespace

std::optional<SPageRead> ReadPageText(std::string_view text, int code, BarList& out, size_t cap) {
    CTextCursor in(text);
    int64_t status = 0;
    if (!ReadHead(in, code) || !in.Take('[') || !in.Integer(status) || status != kHistoryPage ||
        !in.Take(',') || !in.Take('[')) {
        return std::nullopt;
    }
    const EBarAnswer kind = code == kMinuteCode ? EBarAnswer::kMinutePage : EBarAnswer::kDayPage;
    return ReadRest(in, kind, {}, 2, out, cap);
}

std::optional<SPageRead> ReadContinuousText(std::string_view text,
                                            int code,
                                            const std::string& instrument,
                                            BarList& out,
                                            size_t cap) {
    CTextCursor in(text);
    if (!ReadHead(in, code) || !in.Take('[')) {
        return std::nullopt;
    }
    const EBarAnswer kind =
        code == kContMinuteCode ? EBarAnswer::kContinuousMinute : EBarAnswer::kContinuousDay;
    return ReadRest(in, kind, instrument, 1, out, cap);
}

}  // namespace market
