// Texts of a conditional order's trigger, shared by the prefill and the order's debug line.
#pragma once

#include <string>

#include "qvEngine/records/Prefill.h"

namespace qvEngine::texts {

// "当时间满足09:30:00时".
std::string TriggerTimeText(const PrefillCondition& condition);
// "当价格>3510.0时": ">" when StopBelow is 0, "<" when 1, nothing otherwise.
std::string TriggerPriceText(const PrefillCondition& condition, int decimals);

}  // namespace qvEngine::texts
