// The binary quote record of the real-time link (one per frame of type 103), little-endian:
// 82 bytes of fields, then 16 bytes per depth level. Reading checks the length before it touches a
// byte, so a record is either read whole (up to the levels it is read for) or not at all.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qvEngine/market/MarketInfo.h"

namespace market {

// clang-format off
// Field offsets of the record.
inline constexpr size_t kQuoteHeader        = 0;   // u32, not interpreted
inline constexpr size_t kQuoteTradingDay    = 4;   // u32 yyyymmdd
inline constexpr size_t kQuoteActionDay     = 8;   // u32 yyyymmdd: the calendar date of the time
inline constexpr size_t kQuoteTime          = 12;  // char[12] "HH:MM:SS.mmm", NUL not required
inline constexpr size_t kQuoteInstrumentNo  = 24;  // u32
inline constexpr size_t kQuoteLastPrice     = 28;  // i32
inline constexpr size_t kQuoteHighPrice     = 32;  // i32
inline constexpr size_t kQuoteLowPrice      = 36;  // i32
inline constexpr size_t kQuoteOpenInterest  = 40;  // i32
inline constexpr size_t kQuoteTurnover      = 44;  // i64, cumulative for the trading day
inline constexpr size_t kQuoteMarker        = 52;  // i32, -1: absent
inline constexpr size_t kQuoteVolume        = 56;  // u32, cumulative for the trading day
inline constexpr size_t kQuotePreSettlement = 60;  // i32
inline constexpr size_t kQuotePreClose      = 64;  // i32
inline constexpr size_t kQuoteOpenPrice     = 68;  // i32
inline constexpr size_t kQuoteUpperLimit    = 72;  // i32
inline constexpr size_t kQuoteLowerLimit    = 76;  // i32
inline constexpr size_t kQuoteLevelCount    = 80;  // i16
inline constexpr size_t kQuoteFixedSize     = 82;
inline constexpr size_t kQuoteLevelSize     = 16;  // i32 bid, i32 bid volume, i32 ask, i32 ask volume
// clang-format on
inline constexpr size_t kQuoteTimeSize = 12;
inline constexpr int kQuoteLevelsRead = 5;

// The depth levels read of a record announcing `count` levels: min(count, 5), none when negative.
inline int QuoteLevelsRead(int count) {
    return count < 0 ? 0 : (count > kQuoteLevelsRead ? kQuoteLevelsRead : count);
}
// The bytes a record must hold to be read: the fixed part and the levels read.
inline size_t QuoteBytesNeeded(int count) {
    return kQuoteFixedSize + kQuoteLevelSize * static_cast<size_t>(QuoteLevelsRead(count));
}

// The parts of a record that do not go into the tick as they are.
struct SQuoteExtra {
    uint32_t InstrumentNo = 0;
    uint32_t ActionDay = 0;
    char TimeText[kQuoteTimeSize] = {};
    size_t TimeLength = 0;  // bytes of TimeText before the first NUL
    bool TimeOk = false;    // the date and time are a real calendar date and time of day
};

enum class EQuoteRead {
    kOk,
    kShort,  // shorter than the record it announces: nothing was read
};

// The instrument number of a record of at least kQuoteFixedSize bytes.
uint32_t QuoteInstrumentNo(const char* data);

// The last action day a reader met and what it came to, so that the ticks of one day convert
// their date once. A Date of 0 is no calendar date, as the blank cache says.
struct SQuoteDay {
    uint32_t Date = 0;
    int64_t Seconds = 0;  // since 1970 at the day's start
    bool Ok = false;      // a real calendar date
};

// Reads a record of `length` bytes into a tick: the prices, the open interest, the cumulative
// volume and turnover, the marker flag, the level count as announced and the levels read (-1 in
// every field of the levels beyond), the trading day and the time (the action day and the time text
// read as UTC, milliseconds dropped; 0 unless extra.TimeOk: a tick without a real time still counts
// as a tick but builds no bar). `day`, when given, is the reader's cache of the last action day.
EQuoteRead ReadQuoteRecord(const char* data,
                           int length,
                           SMarketInfo& tick,
                           SQuoteExtra& extra,
                           SQuoteDay* day = nullptr);
// The same in two steps, for a reader with other work to start between them: the figures (with
// the length check: kShort reads nothing), then, of a record they read, the time and the extra.
EQuoteRead ReadQuoteFigures(const char* data, int length, SMarketInfo& tick);
void ReadQuoteTime(const char* data, SMarketInfo& tick, SQuoteExtra& extra, SQuoteDay* day);

// The time text read as "%d:%d:%d.%d" within its 12 bytes, without the undefined behaviour of an
// out-of-range number: Fields is the count of numbers read in order (0 to 4).
struct SQuoteClock {
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;
    int Fields = 0;
};
SQuoteClock ParseQuoteClock(const char* text, size_t size);
// The same reading without the quick path of the plain form "HH:MM:SS.mmm" (for its tests).
SQuoteClock ParseQuoteClockFields(const char* text, size_t size);

// The seconds since 1970 of a yyyymmdd date and a clock read as UTC (milliseconds dropped), when
// the date is a real calendar date and the clock has at least hour and minute (a second not read
// counts as 0), each in range; else false and 0.
bool QuoteTime(uint32_t date, const SQuoteClock& clock, int64_t& out);
// The same through a cache of the last date.
bool QuoteTime(uint32_t date, const SQuoteClock& clock, SQuoteDay& day, int64_t& out);

}  // namespace market
