// Keys with which the UI module names a position, or one lot of it.
#pragma once

#include <string>

#include "TradeKit/records/Export.h"

namespace tradeKit {

struct TRADEKIT_EXPORT PositionKey {
    std::string InstrumentId;
    int IsSell = 0;
    int IsYesterday = 0;
    int IsHedge = 0;

    PositionKey();
    PositionKey(const PositionKey&);
    PositionKey& operator=(const PositionKey&);
    ~PositionKey();
};

// The four fields of PositionKey followed by the lot's opening order and contract number.
struct TRADEKIT_EXPORT PosKey_D : public PositionKey {
    std::string OrderId;
    std::string ContractNo;

    PosKey_D();
    PosKey_D(const PosKey_D&);
    PosKey_D& operator=(const PosKey_D&);
    ~PosKey_D();
};

}  // namespace tradeKit
