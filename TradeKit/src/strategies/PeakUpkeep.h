// The peaks of trailing legs between two peak answers: each batch of real-time ticks raises the
// peak of a long position's trailing leg to the batch's highest price of its instrument, and
// lowers a short position's to the lowest.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "qvEngine/RefObj.h"
#include "qvEngine/trade/TraderTypes.h"

struct SMarketInfo;

namespace tradeKit {

struct SPriceRange {
    int64_t High = 0;
    int64_t Low = 0;
};
// Highest and lowest last price of each instrument, from the real-time ticks (type 1309) only.
using PriceRanges = std::unordered_map<std::string, SPriceRange>;

PriceRanges BatchRanges(const std::vector<qvEngine::RefPtr<SMarketInfo>>& ticks);

// Applies the ranges to every triggered trailing leg with a known peak (above 0); a leg whose
// peak moves gets `now` as its peak time. Returns the number of peaks moved.
int RaisePeaks(const PriceRanges& ranges, std::list<PositionLegs>& entries, uint32_t now);

}  // namespace tradeKit
