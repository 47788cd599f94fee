// Reader of the recent-ticks answer: [id, [status, ticks]] where each tick is an array of 18
// elements, or 17 without the previous close:
//   [trading day, date yyyymmdd, "h:m:s.ms", code, last, high, low, open interest, turnover,
//    marker, volume, pre-settlement, (pre-close,) open, upper limit, lower limit,
//    [[bid, bid volume, ask, ask volume] x up to 5], ignored]
// Prices go through the price conversion; volumes, turnover and open interest stay as read. A tick
// enters only when its cumulative volume is not negative and not below the last accepted one.
#pragma once

#include <json/json.h>

#include <vector>

#include "qvEngine/RefObj.h"
#include "qvEngine/market/MarketInfo.h"

namespace market {

inline constexpr int kRecentTickType = 1313;

// Appends the accepted ticks of a status-10000 data array; returns the number of unreadable ones.
size_t ReadRecentTicks(const Json::Value& data, std::vector<qvEngine::RefPtr<SMarketInfo>>& out);

}  // namespace market
