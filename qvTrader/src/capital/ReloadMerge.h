// How a reload's answer joins the stores it replaces. The answer is the server's view when it was
// made; returns and fills that came while it was on its way are newer and are never undone: the
// positions and orders they changed keep their local state (an order's state only moves forward,
// its remaining volume only down, and frozen lots stay with the positions whose close orders hold
// them). Everything else takes the answer: a position or an order the answer lacks and no return
// touched leaves, one only the answer holds comes.
#pragma once

#include <set>
#include <string>

#include "qvEngine/records/RecordLists.h"

namespace qvtrader {

// The answer's positions, less those changed (in their local state, when they are still held).
void MergeReloadedPositions(qvEngine::PositionInfos& answer,
                            const qvEngine::PositionInfos& local,
                            const std::set<qvEngine::SPos>& changed);

// The answer's orders, in its order, with the orders changed by request id as they are locally:
// kept as they are when still stored (appended when the answer lacks them), left out when they
// have left the store. A kept order without an id takes the answer's.
void MergeReloadedOrders(qvEngine::SubmitInfos& answer,
                         const qvEngine::SubmitInfos& local,
                         const std::set<std::string>& changed);

}  // namespace qvtrader
