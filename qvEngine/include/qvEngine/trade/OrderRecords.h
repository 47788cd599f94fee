// Records of order entry: one order or trade return as the trade-return observers receive it, and
// the result of a cancellation of pending orders.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "qvEngine/RefObj.h"
#include "qvEngine/records/CContract.h"
#include "qvEngine/records/SPos.h"
#include "qvEngine/session/FeedbackParam.h"

// One order return (3003) or trade return (3000), or a failure the client reports as one.
struct RtnSubmit : public qvEngine::RefObj {
    int Initiator = 0;                                // user the return belongs to
    int InitiatorId = -1;                             // "initiator_id"
    int OrderSource = -1;                             // EOrderSource: who placed the order
    int OrderSourceInitiator = 0;                     // id of that placer
    std::string RequestId;                            // the order's local request id
    std::string Id;                                   // server order id
    std::string ContractNo;                           // contract (fill) number
    std::string EntryOrderRef;                        // referred order
    std::string EntryTradeRef;                        // referred fill
    std::vector<qvEngine::CContract> EntryContracts;  // lots closed
    int OffsetFlag = 0;                               // EOperation the return is applied as
    qvEngine::SPos Pos;
    std::string ProductId;
    int DecInPrice = -1;
    int Currency = -1;
    int OrderStatus = -2;  // EOrderStatus
    int VolTotalOriginal = 0;
    int VolTraded = 0;
    int OrderType = 0;
    int64_t Price = 0;
    uint32_t Timestamp = 0;
    int64_t Margin = 0;      // cents
    int64_t Commission = 0;  // cents
    std::string Text;        // failure text for the user
    int Failed = 0;          // nonzero when the return reports a failure

    RtnSubmit();
    RtnSubmit(const RtnSubmit&);
    RtnSubmit& operator=(const RtnSubmit&);
    ~RtnSubmit() override;
};

// Result of a cancellation of pending orders (2219): Error 1 with the server's Text when it was
// refused, or Error 1 with the orders it could not cancel in Failed.
struct CancelPendingOrderParam : public FeedbackParam {
    static constexpr int kCode = 2219;

    CancelPendingOrderParam();
    ~CancelPendingOrderParam() override;

    std::map<std::string, std::string> Failed;  // order id (decimal text) -> reason
};
