// An order return (push 3003) or trade return (push 3000) read into the record the stores and
// the return observers work with.
#pragma once

#include <json/value.h>

#include <string>

#include "qvEngine/records/WinlossStrategy.h"
#include "qvEngine/trade/OrderRecords.h"
#include "returns/ReturnFields.h"

namespace qvtrader {

enum EPushCode : int {
    PUSH_TRADE_RETURN = 3000,
    PUSH_ORDER_RETURN = 3003,
};

// Which keys of the position were usable.
enum EReturnPresence : unsigned {
    PRESENT_INSTRUMENT = 0x1,
    PRESENT_DIRECTION = 0x2,
    PRESENT_HEDGE = 0x4,
    PRESENT_POS_TYPE = 0x8,
    PRESENT_ALL = 0xF,
};

struct SReturn {
    int Code = 0;                // 3000 or 3003
    int CondType = 0;            // 7 edit of a position's legs, 8 order with legs
    int CondOrderType = 0;       // 1 conditional by time, 2 by price
    int Operation = -1;          // "offset_flag", -1 when absent
    unsigned Presence = 0;       // EReturnPresence bits
    int ScheduledTime = 0;       // conditional by time: "scheduled_time"
    std::string CondOrderStop;   // conditional by price: "U" above, else below
    int64_t CondOrderPrice = 0;  // conditional by price: "cond_order_price", as sent
    qvEngine::RefPtr<RtnSubmit> Rtn;
    qvEngine::RefPtr<WinlossStrategy> TakeProfit;
    qvEngine::RefPtr<WinlossStrategy> StopLoss;
};

// The keys no return can be applied without: "initiator" (a user id) and "order_status". False
// with the reason when one is missing or unusable; every other key is read as it comes.
bool CheckRequiredKeys(const CReturnFields& fields, std::string* reason);

// Reads the push's keys (code, the object of element 1).
void ReadReturn(int code, const CReturnFields& fields, SReturn& out);

}  // namespace qvtrader
