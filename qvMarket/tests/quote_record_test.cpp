// Known answers of the binary quote record reader: every field, the depth levels against the
// length, the time text within its 12 bytes, and the widening of extreme values.
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "QuoteBytes.h"
#include "quotes/QuoteRecord.h"
#include "qvTime/GmtTime.h"

namespace market::test {
namespace {

struct SRead {
    EQuoteRead Result;
    SMarketInfo Tick;
    SQuoteExtra Extra;
};

SRead Read(const std::string& bytes, int length = -1) {
    SRead r;
    r.Result = ReadQuoteRecord(bytes.data(), length < 0 ? static_cast<int>(bytes.size()) : length,
                               r.Tick, r.Extra);
    return r;
}

TEST(QuoteRecord, ReadsEveryField) {
    SQuoteSpec q;
    q.TradingDay = 20240306;
    q.ActionDay = 20240305;
    q.Time = "21:30:01.500";
    q.InstrumentNo = 4242;
    q.LastPrice = 3500;
    q.HighPrice = 3510;
    q.LowPrice = 3490;
    q.OpenInterest = 1200;
    q.Turnover = 123456789012LL;
    q.Marker = 7;
    q.Volume = 130;
    q.PreSettlementPrice = 3495;
    q.PreClosePrice = 3494;
    q.OpenPrice = 3496;
    q.UpperLimitPrice = 3800;
    q.LowerLimitPrice = 3200;
    q.LevelCount = 3;
    q.Levels = {{3499, 10, 3501, 20}, {3498, 11, 3502, 21}, {3497, 12, 3503, 22}};
    const SRead r = Read(QuoteBytes(q));
    ASSERT_EQ(r.Result, EQuoteRead::kOk);
    const SMarketInfo& t = r.Tick;
    EXPECT_EQ(t.TradingDay, 20240306u);
    EXPECT_EQ(t.Time, 1709674201);  // 2024-03-05 21:30:01 read as UTC, milliseconds dropped
    EXPECT_EQ(t.BarTime, 0);
    EXPECT_EQ(r.Extra.InstrumentNo, 4242u);
    EXPECT_EQ(r.Extra.ActionDay, 20240305u);
    EXPECT_EQ(std::string(r.Extra.TimeText, r.Extra.TimeLength), "21:30:01.500");
    EXPECT_TRUE(r.Extra.TimeOk);
    EXPECT_EQ(t.LastPrice, 3500);
    EXPECT_EQ(t.HighPrice, 3510);
    EXPECT_EQ(t.LowPrice, 3490);
    EXPECT_EQ(t.OpenInterest, 1200);
    EXPECT_EQ(t.Turnover, 123456789012LL);
    EXPECT_EQ(t.MarkerSet, 1);
    EXPECT_EQ(t.Volume, 130u);
    EXPECT_EQ(t.PreSettlementPrice, 3495);
    EXPECT_EQ(t.PreClosePrice, 3494);
    EXPECT_EQ(t.OpenPrice, 3496);
    EXPECT_EQ(t.UpperLimitPrice, 3800);
    EXPECT_EQ(t.LowerLimitPrice, 3200);
    EXPECT_EQ(t.LevelCount, 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(t.BidPrice[k], 3499 - k);
        EXPECT_EQ(t.BidVolume[k], 10 + k);
        EXPECT_EQ(t.AskPrice[k], 3501 + k);
        EXPECT_EQ(t.AskVolume[k], 20 + k);
    }
    for (int k = 3; k < 5; ++k) {
        EXPECT_EQ(t.BidPrice[k], -1);
        EXPECT_EQ(t.BidVolume[k], -1);
        EXPECT_EQ(t.AskPrice[k], -1);
        EXPECT_EQ(t.AskVolume[k], -1);
    }
    // What the reader does not own keeps its start value.
    EXPECT_EQ(t.Code, "");
    EXPECT_EQ(t.Type, 0);
    EXPECT_EQ(t.VolumeDelta, 0u);
    EXPECT_EQ(t.TurnoverDelta, 0);

    q.Marker = -1;
    EXPECT_EQ(Read(QuoteBytes(q)).Tick.MarkerSet, 0);
}

TEST(QuoteRecord, DepthLevelsAgainstTheLength) {
    struct SCase {
        int16_t Count;
        size_t LevelsWritten;
        int LengthCut;  // bytes taken off the written record
        bool Read;
        int LevelsFilled;
    };
    const SCase cases[] = {
        {0, 0, 0, true, 0},         {1, 1, 0, true, 1},         {5, 5, 0, true, 5},
        {7, 5, 0, true, 5},         {7, 7, 0, true, 5},         {-3, 0, 0, true, 0},
        {INT16_MIN, 0, 0, true, 0}, {INT16_MAX, 5, 0, true, 5}, {2, 1, 0, false, 0},
        {2, 2, 1, false, 0},        {7, 4, 0, false, 0},        {0, 0, 1, false, 0},
        {-1, 0, 1, false, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.Count << " written " << c.LevelsWritten
                                        << " cut " << c.LengthCut);
        SQuoteSpec q;
        q.LevelCount = c.Count;
        q.Levels.clear();
        for (size_t k = 0; k < c.LevelsWritten; ++k) {
            const int32_t v = static_cast<int32_t>(k) + 1;
            q.Levels.push_back({100 * v, v, 200 * v, 2 * v});
        }
        const std::string bytes = QuoteBytes(q);
        const SRead r = Read(bytes, static_cast<int>(bytes.size()) - c.LengthCut);
        ASSERT_EQ(r.Result, c.Read ? EQuoteRead::kOk : EQuoteRead::kShort);
        if (!c.Read) {
            EXPECT_EQ(r.Tick.Volume, 0u);  // nothing was taken from a short record
            EXPECT_EQ(r.Tick.LastPrice, 0);
            continue;
        }
        EXPECT_EQ(r.Tick.LevelCount, c.Count);
        for (int k = 0; k < 5; ++k) {
            const bool filled = k < c.LevelsFilled;
            EXPECT_EQ(r.Tick.BidPrice[k], filled ? 100 * (k + 1) : -1) << k;
            EXPECT_EQ(r.Tick.AskVolume[k], filled ? 2 * (k + 1) : -1) << k;
        }
    }
    // Shorter than the fixed part, and no data at all.
    EXPECT_EQ(Read(std::string(81, '\0')).Result, EQuoteRead::kShort);
    SMarketInfo tick;
    SQuoteExtra extra;
    EXPECT_EQ(ReadQuoteRecord(nullptr, 200, tick, extra), EQuoteRead::kShort);
    EXPECT_EQ(ReadQuoteRecord("", -5, tick, extra), EQuoteRead::kShort);
}

TEST(QuoteRecord, TimeTextWithinItsTwelveBytes) {
    const int64_t day = 1709596800;  // 2024-03-05 00:00:00 UTC
    struct SCase {
        std::string Text;
        uint32_t ActionDay;
        bool Ok;
        int64_t Time;
        std::string Kept;
    };
    const SCase cases[] = {
        {"09:30:01.500", 20240305, true, day + 34201, "09:30:01.500"},
        {"9:5:7", 20240305, true, day + 32707, "9:5:7"},
        {"09:30:01", 20240305, true, day + 34201, "09:30:01"},
        {" 09:30:01.5", 20240305, true, day + 34201, " 09:30:01.5"},
        // A 12-digit run: the number stops at the field's end, never beyond it. A date or time
        // that is not real gives no time (0).
        // A lone number is no clock.
        {"000000000009", 20240305, false, 0, "000000000009"},
        // A clock without seconds is read as "%d:%d:%d.%d" reads it: the seconds are 0.
        {"09:30", 20240305, true, day + 34200, "09:30"},
        {"21:15", 20240305, true, day + 76500, "21:15"},
        {"21:15:", 20240305, true, day + 76500, "21:15:"},
        {"23:59:59.999", 20240305, true, day + 86399, "23:59:59.999"},
        {"", 20240305, false, 0, ""},
        {"ab:cd:ef.ghi", 20240305, false, 0, "ab:cd:ef.ghi"},
        {"21:xx:00.000", 20240305, false, 0, "21:xx:00.000"},
        {"25:00:00.000", 20240305, false, 0, "25:00:00.000"},
        {"24:00:00.000", 20240305, false, 0, "24:00:00.000"},
        {"23:59:60.000", 20240305, false, 0, "23:59:60.000"},
        {"09:60:00.000", 20240305, false, 0, "09:60:00.000"},
        {"09:60", 20240305, false, 0, "09:60"},
        {"-1:00:00.000", 20240305, false, 0, "-1:00:00.000"},
        {"09:30:01.500", 20240230, false, 0, "09:30:01.500"},
        {"09:30", 20240230, false, 0, "09:30"},
        {"09:30:01.500", 20240229, true, day - 5 * 86400 + 34201, "09:30:01.500"},
        {std::string("09:3\0:01.500", 12), 20240305, true, day + 32580, "09:3"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Text);
        SQuoteSpec q;
        q.Time = c.Text;
        q.ActionDay = c.ActionDay;
        const SRead r = Read(QuoteBytes(q));
        ASSERT_EQ(r.Result, EQuoteRead::kOk);
        EXPECT_EQ(r.Extra.TimeOk, c.Ok);
        EXPECT_EQ(r.Tick.Time, c.Time);
        EXPECT_EQ(std::string(r.Extra.TimeText, r.Extra.TimeLength), c.Kept);
    }
    // A date the calendar cannot take: no time at all.
    SQuoteSpec q;
    q.ActionDay = 0;
    const SRead zero = Read(QuoteBytes(q));
    EXPECT_FALSE(zero.Extra.TimeOk);
    EXPECT_EQ(zero.Tick.Time, 0);
}

// The quick reading of the plain form "HH:MM:SS.mmm" gives what the general reading gives, for
// plain texts (fields out of range too) and for texts a byte or two away from the form, with
// bytes on either side of the digits' and the separators' codes.
TEST(QuoteRecord, PlainClockReadsAsTheGeneralReading) {
    const char near[] = {'0',  '9', '/', ':', '.',    ';',    '-',    '+',    ' ',
                         '\0', '@', 'a', '?', '\x10', '\xB0', '\xB9', '\xFF', '5'};
    std::mt19937 random(11);
    auto below = [&random](size_t n) { return static_cast<unsigned>(random() % n); };
    int plain = 0;
    for (int i = 0; i < 30000; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "%02u:%02u:%02u.%03u", below(100), below(100), below(100),
                      below(1000));
        for (unsigned k = below(3); k > 0; --k) {
            text[below(12)] = near[below(sizeof near)];
        }
        const SQuoteClock quick = ParseQuoteClock(text, 12);
        const SQuoteClock general = ParseQuoteClockFields(text, 12);
        const std::string shown(text, 12);
        ASSERT_EQ(quick.Fields, general.Fields) << shown;
        ASSERT_EQ(quick.Hour, general.Hour) << shown;
        ASSERT_EQ(quick.Minute, general.Minute) << shown;
        ASSERT_EQ(quick.Second, general.Second) << shown;
        ASSERT_EQ(quick.Millisecond, general.Millisecond) << shown;
        plain += general.Fields == 4 ? 1 : 0;
    }
    EXPECT_GT(plain, 10000);  // the plain form itself was well covered
}

// A reader's cache of the last action day answers as the conversion does, in any order of days.
TEST(QuoteRecord, CachedDaysAnswerAsTheConversion) {
    const uint32_t days[] = {20240305, 20240305, 20240230, 20240230, 20240229, 0,
                             20240305, 0,        19991231, 20240305, 20241301, 20240305};
    const SQuoteClock clock = ParseQuoteClock("21:30:01.500", 12);
    SQuoteDay cache;
    for (uint32_t day : days) {
        SCOPED_TRACE(day);
        int64_t plain = -1, cached = -1;
        const bool ok = QuoteTime(day, clock, plain);
        EXPECT_EQ(QuoteTime(day, clock, cache, cached), ok);
        EXPECT_EQ(cached, plain);
    }
}

TEST(QuoteRecord, TimeMatchesTheCalendarConversionOverManyDates) {
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        const int year = 1900 + static_cast<int>(random() % 300);
        const int month = 1 + static_cast<int>(random() % 12);
        const int dayOfMonth = 1 + static_cast<int>(random() % 28);
        const int h = static_cast<int>(random() % 24), m = static_cast<int>(random() % 60),
                  s = static_cast<int>(random() % 60);
        SQuoteSpec q;
        q.ActionDay = static_cast<uint32_t>(year * 10000 + month * 100 + dayOfMonth);
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d.000", h, m, s);
        q.Time = text;
        const SRead r = Read(QuoteBytes(q));
        ASSERT_TRUE(r.Extra.TimeOk);
        ASSERT_EQ(r.Tick.Time, GmtTime(year, month, dayOfMonth, h, m, s).GetTime())
            << q.ActionDay << " " << text;
    }
}

TEST(QuoteRecord, ExtremeValuesAreWidenedWithTheirSign) {
    SQuoteSpec q;
    q.LastPrice = INT32_MIN;
    q.HighPrice = INT32_MAX;
    q.LowPrice = -1;
    q.OpenInterest = INT32_MIN;
    q.Turnover = INT64_MIN;
    q.Volume = UINT32_MAX;
    q.TradingDay = UINT32_MAX;
    q.InstrumentNo = UINT32_MAX;
    q.UpperLimitPrice = INT32_MAX;
    q.LowerLimitPrice = INT32_MIN;
    q.Levels = {{INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN}};
    const SRead r = Read(QuoteBytes(q));
    ASSERT_EQ(r.Result, EQuoteRead::kOk);
    EXPECT_EQ(r.Tick.LastPrice, int64_t{INT32_MIN});
    EXPECT_EQ(r.Tick.HighPrice, int64_t{INT32_MAX});
    EXPECT_EQ(r.Tick.LowPrice, -1);
    EXPECT_EQ(r.Tick.OpenInterest, int64_t{INT32_MIN});
    EXPECT_EQ(r.Tick.Turnover, INT64_MIN);
    EXPECT_EQ(r.Tick.Volume, UINT32_MAX);
    EXPECT_EQ(r.Tick.TradingDay, UINT32_MAX);
    EXPECT_EQ(r.Extra.InstrumentNo, UINT32_MAX);
    EXPECT_EQ(r.Tick.UpperLimitPrice, int64_t{INT32_MAX});
    EXPECT_EQ(r.Tick.LowerLimitPrice, int64_t{INT32_MIN});
    EXPECT_EQ(r.Tick.BidPrice[0], int64_t{INT32_MIN});
    EXPECT_EQ(r.Tick.BidVolume[0], INT32_MAX);
    EXPECT_EQ(r.Tick.AskPrice[0], int64_t{INT32_MAX});
    EXPECT_EQ(r.Tick.AskVolume[0], INT32_MIN);
}

}  // namespace
}  // namespace market::test
