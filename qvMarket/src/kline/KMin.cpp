#include "kline/KMin.h"

#include <algorithm>

#include "kline/BarMath.h"

namespace market {

uint32_t KMin::Add(SKLineBar b, bool merge) {
    CBarStore& s = store_;
    uint32_t index = 0;
    if (s.Empty()) {
        index = merge ? s.PushNewer(b) : s.PushOlder(b);
        NoteDay(b.TradingDay, index);
        return index;
    }
    if (b.Time < s.Slot(s.LastIndex()).Time) {
        index = s.PushOlder(b);
    } else if (b.Time > s.Slot(s.FirstIndex()).Time) {
        index = s.PushNewer(b);
    } else {
        bool found = false;
        const uint32_t at = Locate(b.Time, found);
        if (found) {
            Replace(s.Slot(at), b, merge);
            index = at;
        } else {
            index = s.InsertAt(at, b);
            if (index != 0) {
                ShiftDays(index);
            }
        }
    }
    NoteDay(b.TradingDay, index);
    return index;
}

uint32_t KMin::AddVolume(const SKLineBar& b) {
    CBarStore& s = store_;
    if (!s.Empty() && b.Time <= s.Slot(s.FirstIndex()).Time &&
        b.Time >= s.Slot(s.LastIndex()).Time) {
        bool found = false;
        const uint32_t at = Locate(b.Time, found);
        if (found) {
            SKLineBar& held = s.Slot(at);
            held.Volume = SaturatingAdd(held.Volume, b.Volume);
            held.Turnover = SaturatingAdd(held.Turnover, b.Turnover);
            return at;
        }
    }
    return b.Close != 0 ? Add(b, true) : 0;
}

uint32_t KMin::Locate(int64_t time, bool& found) const {
    // The bars run from the newest (first) to the oldest (last): times fall as the index rises.
    // Gallop from the nearer end until the time is passed, then halve the remaining span; the
    // answer is the lowest index whose bar is not newer than time.
    const CBarStore& s = store_;
    const uint32_t first = s.FirstIndex();
    const uint32_t last = s.LastIndex();
    const int64_t newest = s.At(first)->Time;
    const int64_t oldest = s.At(last)->Time;
    auto older_or_same = [&](uint32_t i) { return s.At(i)->Time <= time; };
    uint32_t lo = first;  // the answer is in [lo, hi]
    uint32_t hi = last;
    if (newest - time < time - oldest) {
        uint32_t step = 1;
        uint32_t probe = first;
        while (probe < last && !older_or_same(probe)) {
            lo = probe + 1;
            probe = probe + step > last ? last : probe + step;
            step *= 2;
        }
        hi = probe;
    } else {
        uint32_t step = 1;
        uint32_t probe = last;
        while (probe > first && older_or_same(probe - 1)) {
            hi = probe - 1;
            probe = probe - first > step ? probe - step : first;
            step *= 2;
        }
        lo = probe;
    }
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (older_or_same(mid)) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    found = s.At(lo)->Time == time;
    return lo;
}

void KMin::Replace(SKLineBar& held, SKLineBar b, bool merge) {
    if (merge) {
        b.Open = held.Open;
        b.High = std::max(held.High, b.High);
        b.Low = std::min(held.Low, b.Low);
        b.Volume = SaturatingAdd(b.Volume, held.Volume);
        b.Turnover = SaturatingAdd(b.Turnover, held.Turnover);
    }
    held = b;
}

void KMin::ShiftDays(uint32_t index) {
    const bool lower = index <= store_.Centre();
    for (auto& [day, range] : days_) {
        for (uint32_t* side : {&range.Highest, &range.Lowest}) {
            if (*side == 0) {
                continue;
            }
            if (lower && *side <= index) {
                --*side;
            } else if (!lower && *side >= index) {
                ++*side;
            }
        }
    }
}

void KMin::NoteDay(uint32_t tradingDay, uint32_t index) {
    if (index == 0) {
        return;
    }
    SDayRange& range = days_[tradingDay];
    range.Highest = range.Highest == 0 ? index : std::max(range.Highest, index);
    range.Lowest = range.Lowest == 0 ? index : std::min(range.Lowest, index);
}

SDayRange KMin::Day(uint32_t tradingDay) const {
    auto it = days_.find(tradingDay);
    return it != days_.end() ? it->second : SDayRange{};
}

void KMin::Clear() {
    store_.Clear();
    days_.clear();
}

}  // namespace market
