// The take-profit and stop-loss legs an order or return carries ("stop_type", "up_level",
// "up_price", "down_level", "down_price"), and their copy onto a conditional order.
#pragma once

#include <json/value.h>

#include "qvEngine/records/Prefill.h"
#include "qvEngine/records/WinlossStrategy.h"

namespace qvtrader {

// Reads the legs of an object whose "cond_type" is 7 or 8; both stay null for another object or a
// stop type other than 1 to 5.
void ReadStopLegs(const Json::Value& object,
                  qvEngine::RefPtr<WinlossStrategy>& takeProfit,
                  qvEngine::RefPtr<WinlossStrategy>& stopLoss);

// The members the legs are read from, found by the caller ("cond_type" already read).
struct SStopLegValues {
    int condType = 0;
    const Json::Value* stopType = nullptr;
    const Json::Value* up = nullptr;
    const Json::Value* down = nullptr;
    const Json::Value* upPrice = nullptr;
    const Json::Value* downPrice = nullptr;
};
void ReadStopLegs(const SStopLegValues& values,
                  qvEngine::RefPtr<WinlossStrategy>& takeProfit,
                  qvEngine::RefPtr<WinlossStrategy>& stopLoss);

// Copies the legs onto a conditional order: each leg present, and its StopType (0 price, 1 price
// difference, 2 percent, 3 trailing take-profit, 4 trailing stop-loss).
void SetPrefillLegs(qvEngine::Prefill& prefill,
                    const WinlossStrategy* takeProfit,
                    const WinlossStrategy* stopLoss);

}  // namespace qvtrader
