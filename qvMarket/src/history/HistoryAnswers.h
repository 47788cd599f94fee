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
#include <string>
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

// Appends the bars of one page to out, never beyond cap bars in total.
SPageRead ReadDayPage(const Json::Value& items, BarList& out, size_t cap);
SPageRead ReadMinutePage(const Json::Value& items, BarList& out, size_t cap);
// A continuous-contract answer of code: a bar enters only with its five prices above 0.
SPageRead ReadContinuousBars(const Json::Value& items,
                             const std::string& code,
                             bool minute,
                             BarList& out,
                             size_t cap);

}  // namespace market
