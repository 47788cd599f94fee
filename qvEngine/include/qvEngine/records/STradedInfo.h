// One fill.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qvEngine/RefObj.h"
#include "qvEngine/records/CContract.h"
#include "qvEngine/records/SPos.h"

namespace qvEngine {

struct STradedInfo : public RefObj {
    std::string OrderLocalId;               // local id of the order filled
    std::string ContractNo;                 // contract number of the fill: the key of TradedInfos
    std::vector<CContract> EntryContracts;  // lots closed by this fill
    SPos Pos;
    int DecInPrice = -1;
    std::string ProductCode;
    int Currency = -1;
    int Type = 0;  // 1 opening fill, 2 closing fill
    int Volume = 0;
    int64_t Price = 0;
    int64_t Commission = 0;  // cents
    int64_t Margin = 0;      // cents
    int64_t WinByExit = 0;   // cents realised by a closing fill
    uint32_t TradeTime = 0;
    // Orders fills: the server's fine time stamp, or TradeTime * 1000000 when it sent none.
    int64_t TradeTimeMs = 0;

    STradedInfo() = default;
    STradedInfo(const STradedInfo&) = default;
    STradedInfo& operator=(const STradedInfo&) = default;
    ~STradedInfo() override;

    // One column of the fill list: 0 direction, 1 hedge, 4 operation; empty for other columns.
    std::string Description(int column) const;
};

}  // namespace qvEngine
