#include "TickStore.h"

#include <typeinfo>

namespace market {

// A spare tick still holds its last quote: the decoder sets every field of a tick it stores
// (ReadQuoteRecord, or its two steps, all but the five below; then Code, VolumeDelta and
// TurnoverDelta, BarTime and Type), which spares it writing each tick twice. A field added to the
// tick has to join them.
static_assert(sizeof(SMarketInfo) == 320,
              "a new field of SMarketInfo: the quote decoder must set it");

qvEngine::RefPtr<SMarketInfo> CTickStore::NewTick() {
    if (Spare.empty()) {
        return new SMarketInfo;
    }
    qvEngine::RefPtr<SMarketInfo> tick = std::move(Spare.back());
    Spare.pop_back();
    return tick;
}

void CTickStore::TakeBack(std::vector<qvEngine::RefPtr<SMarketInfo>>& ticks) {
    for (qvEngine::RefPtr<SMarketInfo>& tick : ticks) {
        if (Spare.size() >= kSpareTicks) {
            break;
        }
        if (!tick) {
            continue;
        }
        // Held by nobody else, and no record of a kind derived from the tick.
        const SMarketInfo& record = *tick;
        if (tick->referenceCount() == 1 && typeid(record) == typeid(SMarketInfo)) {
            Spare.push_back(std::move(tick));
        }
    }
}

}  // namespace market
