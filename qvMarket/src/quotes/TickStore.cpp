#include "TickStore.h"

#include <typeinfo>

namespace market {

qvEngine::RefPtr<SMarketInfo> CTickStore::NewTick() {
    if (Spare.empty()) {
        return new SMarketInfo;
    }
    static const SMarketInfo kBlank;
    qvEngine::RefPtr<SMarketInfo> tick = std::move(Spare.back());
    Spare.pop_back();
    *tick = kBlank;  // the count stays with the object
    return tick;
}

void CTickStore::TakeBack(std::vector<qvEngine::RefPtr<SMarketInfo>>& ticks) {
    for (qvEngine::RefPtr<SMarketInfo>& tick : ticks) {
        if (Spare.size() >= kSpareTicks) {
            break;
        }
        // Held by nobody else, and no record of a kind derived from the tick.
        if (tick && tick->referenceCount() == 1 && typeid(*tick) == typeid(SMarketInfo)) {
            Spare.push_back(std::move(tick));
        }
    }
}

}  // namespace market
