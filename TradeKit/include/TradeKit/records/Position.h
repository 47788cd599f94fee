// One position, or one lot of it, as the UI module sees it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TradeKit/records/Export.h"

namespace tradeKit {

struct TRADEKIT_EXPORT PositionLot {
    int64_t Price = 0;
    int Volume = 0;
};

// The field order and types are the UI module's interface.
struct TRADEKIT_EXPORT Position {
    std::string InstrumentId;
    int IsSell = 0;
    int IsYesterday = 0;
    int IsHedge = 0;
    std::string OrderId;            // the lot's opening order (lot rows only)
    std::string ContractNo;         // the lot's contract number (lot rows only)
    std::vector<PositionLot> Lots;  // one per open lot, in the position's order
    int FrozenVolume = 0;           // held by pending closing orders
    int64_t Commission = 0;         // cents
    int64_t Margin = 0;             // cents
    int FirstOpenTime = 0;
    int OpenTime = 0;

    Position();
    Position(const Position&);
    Position& operator=(const Position&);
    ~Position();

    // 0 direction, 1 hedge or speculation, 2 yesterday or today, 3 closable volume (the last three
    // for domestic instruments only); other columns empty. The second argument is not used.
    std::string Description(int column, int ignored) const;
    // The lots' volumes, summed.
    unsigned Volume() const;
    // The volume-weighted average lot price; 0 without lots or volume.
    double d_Cost() const;
    // The one lot's price, else the average rounded half up (clamped to the int64 range).
    int64_t i_Cost() const;
    // Adds a position of the same key (instrument, side, day, hedge): frozen volume, commission
    // and margin are summed (saturating), the times are taken from it and its lots appended.
    // false, and nothing changes, for another key.
    bool operator+=(const Position& other);
};

}  // namespace tradeKit
