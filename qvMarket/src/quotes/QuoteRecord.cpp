#include "QuoteRecord.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "qvTime/TimeWrap.h"

namespace market {

namespace {

// Little-endian fields; the byte swap is compiled in only on a big-endian host.
template <typename T>
T Field(const char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) {
        if constexpr (sizeof(T) == 2) {
            v = static_cast<T>(__builtin_bswap16(static_cast<uint16_t>(v)));
        } else if constexpr (sizeof(T) == 4) {
            v = static_cast<T>(__builtin_bswap32(static_cast<uint32_t>(v)));
        } else {
            v = static_cast<T>(__builtin_bswap64(static_cast<uint64_t>(v)));
        }
    }
    return v;
}

int32_t I32(const char* p) {
    return Field<int32_t>(p);
}

uint32_t U32(const char* p) {
    return Field<uint32_t>(p);
}

int64_t I64(const char* p) {
    return Field<int64_t>(p);
}

int16_t I16(const char* p) {
    return Field<int16_t>(p);
}

bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// One "%d" at text[*at]: blanks, a sign, then digits. Values beyond what a clock can hold are
// capped (they make the time bad either way).
bool ReadNumber(const char* text, size_t size, size_t* at, int* value) {
    size_t i = *at;
    while (i < size && IsSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < size && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const size_t digits = i;
    int64_t v = 0;
    while (i < size && text[i] >= '0' && text[i] <= '9') {
        v = std::min<int64_t>(v * 10 + (text[i] - '0'), 1000000);
        ++i;
    }
    if (i == digits) {
        return false;
    }
    *value = static_cast<int>(negative ? -v : v);
    *at = i;
    return true;
}

// Days from 1970-01-01 to the civil date; a day beyond its month's end runs on into the next
// month, as the calendar conversion does.
int64_t DaysFromCivil(int64_t y, int m, int d) {
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool IsCalendarDate(int year, int month, int day) {
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) {
        return false;
    }
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month != 2 || day <= 28 || leap;
}

// Little-endian words of text, so that byte i of the text is byte i of the number (bits 8i up).
uint64_t TextWord64(const char* p) {
    return Field<uint64_t>(p);
}

uint32_t TextWord32(const char* p) {
    return Field<uint32_t>(p);
}

// Every byte of `word` outside `separators` is a digit: xor'ed with '0' it is at most 9.
template <typename W>
bool AllDigits(W word, W separators) {
    constexpr W kOnes = static_cast<W>(~W{0}) / 0xFF;  // 0x0101...
    const W values = (word ^ (kOnes * '0')) & ~separators;
    return ((values | (values + kOnes * 6)) & (kOnes * 0xF0)) == 0;
}

// The form every server sends, "HH:MM:SS.mmm", checked and read eight and four bytes at a time.
inline bool ReadPlainClock(const char* text, size_t size, SQuoteClock& clock) {
    if (size != kQuoteTimeSize) {
        return false;
    }
    // ':' at bytes 2 and 5, '.' at byte 8 (the first of the tail), digits everywhere else.
    constexpr uint64_t kHeadSeparators = 0x0000FF0000FF0000;
    constexpr uint64_t kHeadColons = 0x00003A00003A0000;
    constexpr uint32_t kTailSeparator = 0x000000FF;
    constexpr uint32_t kTailDot = 0x0000002E;
    const uint64_t head = TextWord64(text);
    const uint32_t tail = TextWord32(text + 8);
    if ((head & kHeadSeparators) != kHeadColons || (tail & kTailSeparator) != kTailDot ||
        !AllDigits(head, kHeadSeparators) || !AllDigits(tail, kTailSeparator)) {
        return false;
    }
    // Each pair of digits at once: a byte's digit times ten plus the next byte's digit (at most
    // 99, so no byte carries into the next).
    const uint64_t digits = head & 0x0F0F000F0F000F0F;
    const uint64_t pairs = digits * 10 + (digits >> 8);
    clock.Hour = static_cast<int>(pairs & 0xFF);
    clock.Minute = static_cast<int>((pairs >> 24) & 0xFF);
    clock.Second = static_cast<int>((pairs >> 48) & 0xFF);
    const uint32_t milli = tail & 0x0F0F0F00;
    clock.Millisecond =
        static_cast<int>(((milli >> 8) & 0xF) * 100 + ((milli >> 16) & 0xF) * 10 + (milli >> 24));
    clock.Fields = 4;
    return true;
}

bool DayStart(uint32_t date, int64_t& seconds) {
    int year = 0, month = 0, day = 0;
    TimeWrap::Date2YMD(date, year, month, day);
    const bool ok = IsCalendarDate(year, month, day);
    // The calendar conversion's result, without its cost on every tick.
    seconds = ok ? DaysFromCivil(year, month, day) * 86400 : 0;
    return ok;
}

// A clock is an hour and a minute at least, as "%d:%d:%d.%d" reads them ("21:15" is 21:15:00);
// a text without them, or a field out of range (24:00:00, 23:59:60), is no clock.
bool ClockOk(const SQuoteClock& clock) {
    return clock.Fields >= 2 && clock.Hour >= 0 && clock.Hour <= 23 && clock.Minute >= 0 &&
           clock.Minute <= 59 && clock.Second >= 0 && clock.Second <= 59;
}

int64_t SecondsOfDay(const SQuoteClock& clock) {
    return int64_t{clock.Hour} * 3600 + clock.Minute * 60 + clock.Second;
}

inline bool CachedQuoteTime(uint32_t date, const SQuoteClock& clock, SQuoteDay& day, int64_t& out) {
    if (date != day.Date) {
        day.Ok = DayStart(date, day.Seconds);
        day.Date = date;
    }
    const bool ok = day.Ok && ClockOk(clock);
    out = ok ? day.Seconds + SecondsOfDay(clock) : 0;
    return ok;
}

inline void ReadLevel(const char* data, int k, SMarketInfo& tick) {
    const char* level = data + kQuoteFixedSize + kQuoteLevelSize * static_cast<size_t>(k);
    tick.BidPrice[k] = I32(level);
    tick.BidVolume[k] = I32(level + 4);
    tick.AskPrice[k] = I32(level + 8);
    tick.AskVolume[k] = I32(level + 12);
}

}  // namespace

uint32_t QuoteInstrumentNo(const char* data) {
    return U32(data + kQuoteInstrumentNo);
}

SQuoteClock ParseQuoteClock(const char* text, size_t size) {
    SQuoteClock clock;
    if (ReadPlainClock(text, size, clock)) {
        return clock;
    }
    return ParseQuoteClockFields(text, size);
}

SQuoteClock ParseQuoteClockFields(const char* text, size_t size) {
    SQuoteClock clock;
    int* fields[] = {&clock.Hour, &clock.Minute, &clock.Second, &clock.Millisecond};
    const char separators[] = {':', ':', '.'};
    size_t at = 0;
    for (int k = 0; k < 4; ++k) {
        if (k > 0) {
            if (at >= size || text[at] != separators[k - 1]) {
                break;
            }
            ++at;
        }
        if (!ReadNumber(text, size, &at, fields[k])) {
            break;
        }
        clock.Fields = k + 1;
    }
    return clock;
}

bool QuoteTime(uint32_t date, const SQuoteClock& clock, int64_t& out) {
    int64_t start = 0;
    const bool ok = DayStart(date, start) && ClockOk(clock);
    out = ok ? start + SecondsOfDay(clock) : 0;
    return ok;
}

bool QuoteTime(uint32_t date, const SQuoteClock& clock, SQuoteDay& day, int64_t& out) {
    return CachedQuoteTime(date, clock, day, out);
}

EQuoteRead ReadQuoteRecord(const char* data,
                           int length,
                           SMarketInfo& tick,
                           SQuoteExtra& extra,
                           SQuoteDay* day) {
    const EQuoteRead read = ReadQuoteFigures(data, length, tick);
    if (read == EQuoteRead::kOk) {
        ReadQuoteTime(data, tick, extra, day);
    }
    return read;
}

EQuoteRead ReadQuoteFigures(const char* data, int length, SMarketInfo& tick) {
    if (data == nullptr || length < static_cast<int>(kQuoteFixedSize)) {
        return EQuoteRead::kShort;
    }
    const int count = I16(data + kQuoteLevelCount);
    if (static_cast<size_t>(length) < QuoteBytesNeeded(count)) {
        return EQuoteRead::kShort;
    }
    tick.TradingDay = U32(data + kQuoteTradingDay);
    tick.LastPrice = I32(data + kQuoteLastPrice);
    tick.HighPrice = I32(data + kQuoteHighPrice);
    tick.LowPrice = I32(data + kQuoteLowPrice);
    tick.OpenInterest = I32(data + kQuoteOpenInterest);
    tick.Turnover = I64(data + kQuoteTurnover);
    tick.MarkerSet = I32(data + kQuoteMarker) != -1 ? 1 : 0;
    tick.Volume = U32(data + kQuoteVolume);
    tick.PreSettlementPrice = I32(data + kQuotePreSettlement);
    tick.PreClosePrice = I32(data + kQuotePreClose);
    tick.OpenPrice = I32(data + kQuoteOpenPrice);
    tick.UpperLimitPrice = I32(data + kQuoteUpperLimit);
    tick.LowerLimitPrice = I32(data + kQuoteLowerLimit);
    tick.LevelCount = count;
    const int levels = QuoteLevelsRead(count);
    int k = 0;
    if (levels == kQuoteLevelsRead) {  // the usual record: every level, in straight-line code
#pragma GCC unroll 5
        for (; k < kQuoteLevelsRead; ++k) {
            ReadLevel(data, k, tick);
        }
    }
    for (; k < levels; ++k) {
        ReadLevel(data, k, tick);
    }
    for (; k < kQuoteLevelsRead; ++k) {
        tick.BidPrice[k] = -1;
        tick.BidVolume[k] = -1;
        tick.AskPrice[k] = -1;
        tick.AskVolume[k] = -1;
    }
    return EQuoteRead::kOk;
}

void ReadQuoteTime(const char* data, SMarketInfo& tick, SQuoteExtra& extra, SQuoteDay* day) {
    extra.ActionDay = U32(data + kQuoteActionDay);
    std::memcpy(extra.TimeText, data + kQuoteTime, kQuoteTimeSize);
    extra.InstrumentNo = U32(data + kQuoteInstrumentNo);
    SQuoteClock clock;
    if (ReadPlainClock(extra.TimeText, kQuoteTimeSize, clock)) {
        extra.TimeLength = kQuoteTimeSize;  // the plain form has no NUL
    } else {
        extra.TimeLength = 0;
        while (extra.TimeLength < kQuoteTimeSize && extra.TimeText[extra.TimeLength] != '\0') {
            ++extra.TimeLength;
        }
        clock = ParseQuoteClockFields(extra.TimeText, extra.TimeLength);
    }

    // A date or time that is not real gives no time at all (0): a made-up one would place the
    // tick, and a bar built from it, in a minute that never was (year 0 for a zero date).
    extra.TimeOk = day != nullptr ? CachedQuoteTime(extra.ActionDay, clock, *day, tick.Time)
                                  : QuoteTime(extra.ActionDay, clock, tick.Time);
}

}  // namespace market
