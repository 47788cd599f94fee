// The sixteen display texts of an order of past trading days: machine facts, sources and ids,
// operation, instrument, volumes and price, the legs and the condition, each from the answer
// object as the server sent it.
#pragma once

#include <json/value.h>

#include "qvEngine/records/SSubmitInfo.h"

namespace qvtrader {

// Fills order.HistoryTexts from the object (order's IsLimit, DecInPrice, instrument and product
// must be read already).
void FillHistoryTexts(const Json::Value& object, qvEngine::SSubmitInfo& order);

}  // namespace qvtrader
