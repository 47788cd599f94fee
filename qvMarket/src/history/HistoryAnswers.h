// Readers of the bar-history answers of the market download server.
//
// A page of the day (505) or minute (504) history is an array of items
//   {"sequence"|"seq": n, "trading_day"|"date": "yyyy-mm-dd", "kline": [code, open, close, high,
//    low, average, volume]}
// and a continuous-contract answer (50011, 50005) an array of items whose bar is "dkline" (day) or
// "kline" (minute). Day and minute pages carry prices as the server keeps them; continuous-contract
// prices go through the price conversion, their volume never does. Items that cannot be read are
// dropped and counted.
#pragma once

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qvEngine/RefObj.h"
#include "qvEngine/market/KLineRecords.h"

namespace market {

using BarList = std::vector<qvEngine::RefPtr<SKLineData>>;

struct SPageRead {
    size_t added = 0;
    size_t dropped = 0;  // unreadable items
    bool full = false;   // the list reached its cap; the rest of the page was not read
};

// Appends the bars of one page to out, never beyond cap bars in total. The answer text of a page
// can also be read without a parse (ReadPageText, in PageText.h), with the same result.
SPageRead ReadDayPage(const Json::Value& items, BarList& out, size_t cap);
SPageRead ReadMinutePage(const Json::Value& items, BarList& out, size_t cap);
// A continuous-contract answer of code: a bar enters only with its five prices above 0.
SPageRead ReadContinuousBars(const Json::Value& items,
                             const std::string& code,
                             bool minute,
                             BarList& out,
                             size_t cap);

// The four answers of bars: day and minute pages, continuous-contract days and minutes.
enum class EBarAnswer { kDayPage, kMinutePage, kContinuousDay, kContinuousMinute };

// The fields of one page item as a reader found them; what becomes of them is decided in one place
// (CPageReader), whichever reader found them.
struct SPagedItem {
    // "kline" holds at least seven elements, the six after the code integers. Only then are code,
    // prices and volume read.
    bool is_bar = false;
    std::string_view code;  // empty unless text
    int64_t open = 0;
    int64_t close = 0;
    int64_t high = 0;
    int64_t low = 0;
    int64_t average = 0;
    int64_t volume = 0;
    std::string_view day;  // the trading day text (minute: "trading_day" only); empty unless text
    bool has_sequence = false;  // "sequence", or "seq" without it, is an integer
    int64_t sequence = 0;
};

// Turns the items of one page into bars, never beyond cap bars in out. The text a found item
// points into must outlive the call that passes it. A continuous-contract bar takes the code of
// its query and its five prices through the price conversion, and enters only with all five above
// 0.
class CPageReader {
public:
    CPageReader(bool minute, BarList& out, size_t cap)
        : CPageReader(minute ? EBarAnswer::kMinutePage : EBarAnswer::kDayPage, out, cap) {}
    CPageReader(EBarAnswer kind, BarList& out, size_t cap, std::string code = {})
        : minute_(kind == EBarAnswer::kMinutePage || kind == EBarAnswer::kContinuousMinute),
          continuous_(kind == EBarAnswer::kContinuousDay || kind == EBarAnswer::kContinuousMinute),
          code_(std::move(code)),
          out_(out),
          cap_(cap) {}

    // Whether another item may be read; false (and full) once out holds cap bars.
    bool Room();
    void Add(const SPagedItem& item);
    const SPageRead& Read() const { return read_; }

private:
    // The date and midnight (UTC) of a trading day text, remembered for the next item.
    bool Day(std::string_view text, uint32_t& date, int64_t& midnight);

    const bool minute_;
    const bool continuous_;
    const std::string code_;  // of the continuous-contract query
    BarList& out_;
    const size_t cap_;
    SPageRead read_;
    std::string day_text_;
    uint32_t day_ = 0;
    int64_t midnight_ = 0;
    bool day_known_ = false;
};

// The start of minute sequence of a trading day beginning at midnight; false when out of range.
bool MinuteTime(int64_t midnight, int64_t sequence, int64_t& time);

}  // namespace market
