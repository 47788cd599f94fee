// One order, cancellation or account command as kept per user.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "qvEngine/RefObj.h"
#include "qvEngine/records/CContract.h"
#include "qvEngine/records/Prefill.h"
#include "qvEngine/records/SPos.h"
#include "qvEngine/records/TradeEnums.h"
#include "qvEngine/records/WinlossStrategy.h"

namespace qvEngine {

struct SSubmitInfo : public RefObj {
    int Initiator = -1;     // user who sent it
    std::string RequestId;  // client request id: the key of SubmitInfos
    std::string Id;         // server order id
    SPos Pos;
    int DecInPrice = -1;  // price decimals sent by the server, -1 when not sent
    std::string ProductId;
    int OffsetFlag = OP_OPEN;      // EOperation
    int64_t Price = 0;             // limit price
    int IsLimit = 1;               // 1 limit order, 0 market order
    int VolTotalOriginal = 0;      // lots ordered
    int VolRemain = 0;             // lots not yet filled
    int OrderStatus = OS_INVALID;  // EOrderStatus
    int64_t TradeAvgPrice = 0;
    uint32_t CreatedAt = 0;
    uint32_t UpdatedAt = 0;
    int OrderSource = -1;  // EOrderSource
    int OrderSourceInitiator = 0;
    // The order this one refers to: the order to cancel, or the order whose position it closes.
    std::string EntryOrderRef;
    std::string EntryTradeRef;              // the fill this one refers to
    std::vector<CContract> EntryContracts;  // lots this order closes
    int Kind = SK_ORDER;                    // ESubmitKind
    // SK_STRATEGY: 0 delete take-profit, 1 delete stop-loss, 2 delete both, other values change.
    // SK_CONDITION: 0 a new conditional order, nonzero a change of an existing one.
    int SubKind = -1;
    RefPtr<WinlossStrategy> TakeProfit;
    RefPtr<WinlossStrategy> StopLoss;
    RefPtr<Prefill::Condition> Condition;      // trigger of a conditional order
    std::array<std::string, 16> HistoryTexts;  // extra columns of the history-order query

    SSubmitInfo() = default;
    SSubmitInfo(const SSubmitInfo&) = default;
    SSubmitInfo& operator=(const SSubmitInfo&) = default;
    ~SSubmitInfo() override;

    // 1 for an open or a close order (the only ones that can be cancelled), else 0.
    int CanCancelSubmit() const;
    // One column of the order list: 0 direction, 1 hedge, 2 state, 3 operation, 4 source,
    // 5 kind; empty for other columns.
    std::string Description(int column) const;
    // One line describing the order for the command log, ending with "]\n".
    std::string GetDebugString() const;
};

}  // namespace qvEngine
