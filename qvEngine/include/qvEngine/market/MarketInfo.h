// One market tick and the per-instrument running sums of the real-time quote decoder.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "qvEngine/RefObj.h"

// Type values of SMarketInfo.
enum : int {
    MARKET_INFO_REALTIME = 1309,  // decoded from the real-time link
    MARKET_INFO_RECENT = 1313,    // from the recent-tick query
};

struct SMarketInfo : public qvEngine::RefObj {
    ~SMarketInfo() override;

    int64_t Time = 0;     // seconds of the action day and the tick's time text, read as UTC
    int64_t BarTime = 0;  // minute the bar series assign the tick to; 0: its own minute
    uint32_t TradingDay = 0;
    std::string Code;
    int MarkerSet = -1;
    int64_t LastPrice = 0;
    int64_t HighPrice = 0;
    int64_t LowPrice = 0;
    int64_t PreSettlementPrice = 0;
    int64_t PreClosePrice = 0;
    int64_t OpenPrice = 0;
    int64_t UpperLimitPrice = 0;
    int64_t LowerLimitPrice = 0;
    int LevelCount = 1;
    int64_t BidPrice[5] = {-1, -1, -1, -1, -1};
    int BidVolume[5] = {-1, -1, -1, -1, -1};
    int64_t AskPrice[5] = {-1, -1, -1, -1, -1};
    int AskVolume[5] = {-1, -1, -1, -1, -1};
    int64_t OpenInterest = 0;
    uint32_t VolumeDelta = 0;
    uint32_t Volume = 0;
    int64_t Turnover = 0;
    int64_t TurnoverDelta = 0;
    int Type = 0;
};

// The cumulative values of the last stored tick of one instrument.
struct STickBase {
    int64_t Turnover = 0;
    int64_t Volume = 0;
    uint32_t TradingDay = 0;
};

// Kept by each real-time link and handed to the market node with every quote packet (hashed: the
// node looks a code up for every tick); the node
// creates and updates the entries, the link only creates it empty, removes codes and empties it.
using DecoderState = std::unordered_map<std::string, STickBase>;
