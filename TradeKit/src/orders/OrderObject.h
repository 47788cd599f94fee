// Reading the order object the user interface hands to Open, Close, Buy and Sell. Every read is
// tolerant: a missing or mistyped key reads as absent, nothing throws.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <optional>

#include "qvEngine/RefObj.h"
#include "qvEngine/records/WinlossStrategy.h"

namespace tradeKit {

// The value of an integral member ("direction", "volume", ...), or nothing.
std::optional<int64_t> IntegralMember(const Json::Value& order, const char* key);

struct OrderPrice {
    int64_t Price = 0;
    bool IsMarket = false;
    // A market order, or a limit above 0.
    bool Valid() const { return IsMarket || Price > 0; }
};
OrderPrice ReadPrice(const Json::Value& order);

struct StopLegs {
    qvEngine::RefPtr<WinlossStrategy> TakeProfit;
    qvEngine::RefPtr<WinlossStrategy> StopLoss;
    // A price or difference level beyond the 64-bit range: the order is refused.
    bool LevelOutOfRange = false;
};
// The legs of an object whose "cond_type" is 1; none otherwise.
StopLegs ReadStopLegs(const Json::Value& order);

}  // namespace tradeKit
