// One commission or margin rate as the UI module reads it.
#pragma once

#include "TradeKit/records/Export.h"

namespace tradeKit {

// ValueA or ValueB holding this value: the trading module has no rate there.
constexpr double kRateNotSet = -100000000.0;

struct TRADEKIT_EXPORT CommissionItem {
    int Index = 0;
    double ValueA = kRateNotSet;
    double ValueB = kRateNotSet;

    CommissionItem();
    CommissionItem(const CommissionItem&);
    CommissionItem& operator=(const CommissionItem&);
    ~CommissionItem();
};

struct TRADEKIT_EXPORT MarginItem {
    int Index = 0;
    double ValueA = kRateNotSet;
    double ValueB = kRateNotSet;

    MarginItem();
    MarginItem(const MarginItem&);
    MarginItem& operator=(const MarginItem&);
    ~MarginItem();
};

}  // namespace tradeKit
