// A conditional order as the order record the trader node sends: the order and its position, the
// trigger and the take-profit and stop-loss legs by the order's TrailKind.
#pragma once

#include "qvEngine/RefObj.h"
#include "qvEngine/records/Prefill.h"
#include "qvEngine/records/SSubmitInfo.h"

namespace tradeKit {

enum EPrefillRequest { kNewPrefill = 0, kChangePrefill = 1 };

qvEngine::RefPtr<qvEngine::SSubmitInfo> PrefillSubmit(const qvEngine::Prefill& prefill,
                                                      int user,
                                                      EPrefillRequest request);

}  // namespace tradeKit
