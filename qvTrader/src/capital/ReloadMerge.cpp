#include "capital/ReloadMerge.h"

namespace qvtrader {

void MergeReloadedPositions(qvEngine::PositionInfos& answer,
                            const qvEngine::PositionInfos& local,
                            const std::set<qvEngine::SPos>& changed) {
    for (const qvEngine::SPos& key : changed) {
        answer.Remove(key);
        if (qvEngine::SPositionInfo* held = local.Find(key)) {
            answer.Add(held);
        }
    }
}

void MergeReloadedOrders(qvEngine::SubmitInfos& answer,
                         const qvEngine::SubmitInfos& local,
                         const std::set<std::string>& changed) {
    for (const std::string& requestId : changed) {
        qvEngine::SSubmitInfo* held = local.Find(requestId);
        if (held == nullptr) {
            answer.Remove(requestId);
            continue;
        }
        if (held->Id.empty()) {
            if (const qvEngine::SSubmitInfo* known = answer.Find(requestId)) {
                held->Id = known->Id;
            }
        }
        answer.Add(held);
    }
}

}  // namespace qvtrader
