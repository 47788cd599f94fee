// The key of a position: instrument, direction, yesterday flag and aim.
#pragma once

#include <string>

#include "qvEngine/records/TradeEnums.h"

namespace qvEngine {

struct SPos {
    std::string InstrumentId;
    int Direction = TD_NONE;    // ETradeDirection
    int Yesterday = 0;          // nonzero: yesterday's position
    int Aim = AIM_SPECULATION;  // ESubmitAim

    SPos() = default;
    SPos(const std::string& id, int direction);
    SPos(const std::string& id, int direction, int yesterday, int aim);

    // Ids compare byte for byte, then the direction. The yesterday flag and the aim count only
    // for a distinguished instrument: a foreign instrument that the market node knows keeps one
    // position per direction. Without a market node every instrument is distinguished.
    bool operator==(const SPos& other) const;
    bool operator!=(const SPos& other) const { return !(*this == other); }
    // Orders by id (a proper prefix first), direction, then, for a distinguished instrument,
    // yesterday flag and aim.
    bool operator<(const SPos& other) const;

    // "IF2406 多 投机 今 " for a distinguished instrument, "CL2412 买 " otherwise.
    std::string GetDebugString() const;
};

}  // namespace qvEngine
