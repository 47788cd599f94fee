// The cumulative figures of the last stored quote of one instrument, kept per real-time link so
// that the market node can turn a quote's day totals into the change since the previous quote.
// The link owns the map and hands it with every quote packet; the market node fills it.
#pragma once

#include <cstdint>
#include <map>
#include <string>

struct STickBase {
    int64_t Turnover = 0;
    int64_t Volume = 0;  // upper word always 0
    uint32_t TradingDay = 0;
};

// Instrument code -> its base. A new link starts with an empty map.
using TickBases = std::map<std::string, STickBase>;
