// A double-ended array of bars addressed by 32-bit indexes around a fixed centre, ordered by time
// with the newest bar at the lowest index ("first") and the oldest at the highest ("last").
//
// Two vectors hold it: the lower one the indexes centre, centre - 1, ... at its positions 0, 1, ...
// and the upper one centre + 1, centre + 2, ... at its positions 0, 1, .... A bar newer than all
// goes below the first index and one older than all above the last, so adding at either end never
// moves a bar and costs amortised constant time (each side grows geometrically). Only an insertion
// between stored bars moves data: the part of one side between the insertion point and its end.
//
// The stored indexes always satisfy BeforeFirst() <= centre <= Last(); the store is empty when
// they are equal. Index 0 is never used: a push that would need it is refused and answers 0.
#pragma once

#include <cstdint>
#include <vector>

#include "qvEngine/market/KLineRecords.h"

namespace market {

class CBarStore {
public:
    // 100 years of minutes on each side of the centre.
    static constexpr uint32_t kCentre = 52'560'000;
    // Room an array is made with: one day of minutes.
    static constexpr size_t kFirstBlock = 1440;

    explicit CBarStore(uint32_t centre = kCentre)
        : centre_(centre), before_first_(centre), last_(centre) {}

    bool Empty() const { return before_first_ == last_; }
    size_t Size() const { return last_ - before_first_; }
    uint32_t Centre() const { return centre_; }
    // Lowest used index minus one / highest used index; both the centre when empty.
    uint32_t BeforeFirst() const { return before_first_; }
    uint32_t Last() const { return last_; }
    // Index of the newest / oldest bar; 0 when empty.
    uint32_t FirstIndex() const { return Empty() ? 0 : before_first_ + 1; }
    uint32_t LastIndex() const { return Empty() ? 0 : last_; }
    bool Holds(uint32_t index) const { return index > before_first_ && index <= last_; }

    // The bar at a stored index; null outside the store.
    SKLineBar* At(uint32_t index) { return Holds(index) ? &Slot(index) : nullptr; }
    const SKLineBar* At(uint32_t index) const {
        return Holds(index) ? &const_cast<CBarStore*>(this)->Slot(index) : nullptr;
    }
    // The bar at a stored index, unchecked (callers check Holds first).
    SKLineBar& Slot(uint32_t index) {
        return index <= centre_ ? lower_[centre_ - index] : upper_[index - centre_ - 1];
    }

    // Stores b as the newest bar; the index used, 0 when the lowest index is used up.
    uint32_t PushNewer(const SKLineBar& b);
    // Stores b as the oldest bar; the index used, 0 when the highest index is used up.
    uint32_t PushOlder(const SKLineBar& b);
    // Stores b between the bars at a - 1 and a, for BeforeFirst() < a <= Last(): on the lower side
    // (a <= centre) the newer bars move one index down and b takes a - 1; on the upper side the
    // bars from a on move one index up and b takes a. The index of b; 0 when a is out of range.
    uint32_t InsertAt(uint32_t a, const SKLineBar& b);
    // For day bars, by trading day: a bar of a stored trading day overwrites it, any other is
    // placed in trading-day order. The index used; 0 when refused.
    uint32_t Upsert(const SKLineBar& b);
    // Frees both arrays; the indexes go back to the centre.
    void Clear();

private:
    uint32_t centre_;
    uint32_t before_first_;
    uint32_t last_;
    std::vector<SKLineBar> lower_;  // size centre_ - before_first_
    std::vector<SKLineBar> upper_;  // size last_ - centre_
};

}  // namespace market
