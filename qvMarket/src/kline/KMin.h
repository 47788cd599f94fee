// The minute store of a series: bars ordered by their minute, at most one per minute, and per
// trading day the highest and lowest index of that day's bars.
#pragma once

#include <cstdint>
#include <map>

#include "kline/BarStore.h"

namespace market {

struct SDayRange {
    uint32_t Highest = 0;  // index of the day's oldest bar; 0: not set
    uint32_t Lowest = 0;   // index of the day's newest bar; 0: not set
};

class KMin {
public:
    explicit KMin(uint32_t centre = CBarStore::kCentre) : store_(centre) {}

    // Adds a bar by its time. A bar of a minute already held replaces it: with merge the held
    // bar's open stays, high and low widen and volume and turnover add up; without merge it is
    // overwritten. An empty store takes the first bar at its newer side when merging (a live tick)
    // and at its older side otherwise (a loaded page). The index used; 0 when refused.
    uint32_t Add(SKLineBar b, bool merge);
    // A trade whose price is unknown: its volume and turnover join the held bar of b's minute,
    // whose prices stay; a minute without a bar takes b whole (with merge) when b has a price
    // (Close not 0). The index used; 0 when nothing was stored.
    uint32_t AddVolume(const SKLineBar& b);
    void Clear();

    const CBarStore& Store() const { return store_; }
    CBarStore& Store() { return store_; }
    const std::map<uint32_t, SDayRange>& Days() const { return days_; }
    // The day's range; {0, 0} when the day has no bar.
    SDayRange Day(uint32_t tradingDay) const;

private:
    // Index of the bar with b's time, or where b goes between stored bars, searched from the end
    // nearer in time. found tells which.
    uint32_t Locate(int64_t time, bool& found) const;
    void Replace(SKLineBar& held, SKLineBar b, bool merge);
    // An insertion at index moved bars: the stored indexes of the moved side follow them.
    void ShiftDays(uint32_t index);
    void NoteDay(uint32_t tradingDay, uint32_t index);

    CBarStore store_;
    std::map<uint32_t, SDayRange> days_;
};

}  // namespace market
