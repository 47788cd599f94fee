#include "qvEngine/records/RecordLists.h"

namespace qvEngine {

void TradedInfos::Sort() {
    // Opening fills rank first at equal times. A fill of any other type ranks with the closing
    // fills: a rank per type keeps the comparison a strict weak order, which the sort needs.
    auto rank = [](const STradedInfo& fill) { return fill.Type == 1 ? 0 : 1; };
    std::stable_sort(items_.begin(), items_.end(),
                     [&](const RefPtr<STradedInfo>& a, const RefPtr<STradedInfo>& b) {
                         if (a->TradeTimeMs != b->TradeTimeMs) {
                             return a->TradeTimeMs < b->TradeTimeMs;
                         }
                         return rank(*a) < rank(*b);
                     });
    Reindex();
}

}  // namespace qvEngine
