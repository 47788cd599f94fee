#include "kline/BarStore.h"

#include <limits>

#include "qvEngine/Check.h"

namespace market {

namespace {

void Append(std::vector<SKLineBar>& side, const SKLineBar& b) {
    if (side.capacity() == 0) {
        side.reserve(CBarStore::kFirstBlock);
    }
    side.push_back(b);  // doubles its room when full
}

}  // namespace

uint32_t CBarStore::PushNewer(const SKLineBar& b) {
    QV_DCHECK(before_first_ <= centre_ && centre_ <= last_);
    if (before_first_ == 0) {
        return 0;
    }
    Append(lower_, b);
    return before_first_--;
}

uint32_t CBarStore::PushOlder(const SKLineBar& b) {
    QV_DCHECK(before_first_ <= centre_ && centre_ <= last_);
    if (last_ == std::numeric_limits<uint32_t>::max()) {
        return 0;
    }
    Append(upper_, b);
    return ++last_;
}

uint32_t CBarStore::InsertAt(uint32_t a, const SKLineBar& b) {
    if (!Holds(a)) {
        return 0;
    }
    if (a <= centre_) {
        if (before_first_ == 0) {
            return 0;
        }
        // Position of index a - 1 in the lower array; the bars from there on are the newer ones.
        lower_.insert(lower_.begin() + (centre_ - a + 1), b);
        --before_first_;
        return a - 1;
    }
    if (last_ == std::numeric_limits<uint32_t>::max()) {
        return 0;
    }
    upper_.insert(upper_.begin() + (a - centre_ - 1), b);
    ++last_;
    return a;
}

uint32_t CBarStore::Upsert(const SKLineBar& b) {
    if (Empty() || b.TradingDay > Slot(FirstIndex()).TradingDay) {
        return PushNewer(b);
    }
    const uint32_t first = FirstIndex();
    if (Slot(first).TradingDay == b.TradingDay) {
        Slot(first) = b;
        return first;
    }
    if (Slot(last_).TradingDay == b.TradingDay) {
        Slot(last_) = b;
        return last_;
    }
    if (b.TradingDay < Slot(last_).TradingDay) {
        return PushOlder(b);
    }
    // Strictly between the oldest and the newest day: walk from the oldest towards the newest.
    for (uint32_t i = last_; i >= first; --i) {
        SKLineBar& bar = Slot(i);
        if (bar.TradingDay == b.TradingDay) {
            bar = b;
            return i;
        }
        if (bar.TradingDay > b.TradingDay) {
            return InsertAt(i + 1, b);
        }
    }
    return 0;  // unreachable: the newest day is above b's
}

void CBarStore::Clear() {
    std::vector<SKLineBar>().swap(lower_);
    std::vector<SKLineBar>().swap(upper_);
    before_first_ = centre_;
    last_ = centre_;
}

}  // namespace market
