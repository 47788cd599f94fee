// Whether a return can be applied: the instrument must be described well enough, an order or
// close must name its request (and, when new, its order id), a fill its contract number and, for
// a close, the lots it closes; an account action must be in one of its own states. Each refusal
// reason is appended to `reasons`.
#pragma once

#include <string>

#include "qvEngine/records/SSubmitInfo.h"
#include "returns/ReturnRead.h"

namespace qvtrader {

// known: the order of the return's request id in the user's store, or null.
bool CheckReturn(const SReturn& ret, const qvEngine::SSubmitInfo* known, std::string& reasons);

}  // namespace qvtrader
