// A conditional order: sent by the server when a time of day or a price is reached.
#pragma once

#include <cstdint>
#include <string>

#include "qvEngine/RefObj.h"
#include "qvEngine/records/SExePrice.h"
#include "qvEngine/records/TradeEnums.h"

namespace qvEngine {

// The trigger of a conditional order (Prefill::Condition). Counted, so that an order record can
// hold a copy of it; a Prefill is one, so Prefill::Condition(prefill) copies a prefill's trigger.
struct PrefillCondition : public RefObj {
    std::string RequestId;           // server request id
    std::string Id;                  // server id
    int CondOrderType = PF_BY_TIME;  // EPrefillKind
    // PF_BY_TIME: seconds since midnight of the exchange day.
    int ScheduledTime = 0;
    // PF_BY_PRICE: 0 fires when the price rises above CondOrderPrice, 1 when it falls below.
    int StopBelow = 0;
    int64_t CondOrderPrice = 0;  // PF_BY_PRICE: trigger price

    PrefillCondition() = default;
    PrefillCondition(const PrefillCondition&) = default;
    PrefillCondition& operator=(const PrefillCondition&) = default;
    ~PrefillCondition() override;
};

struct Prefill : public PrefillCondition {
    using Condition = PrefillCondition;

    // An attached stop of the conditional order, copied from the order's WinlossStrategy legs.
    struct Leg {
        int64_t Trigger = 0;  // trailing leg: the first level (start distance); fixed leg: the mode
        int64_t Level = 0;    // the level; for a percent leg the bits of a double
        SExePrice PriceSource;  // the price the stop order is sent at
        int Present = 0;        // 1 when the leg exists
    };

    std::string InstrumentId;
    int OffsetFlag = OP_OPEN;  // EOperation
    int IsSell = 0;
    int HedgeFlag = AIM_SPECULATION;  // ESubmitAim
    int PosType = POS_TODAY;          // EPosType
    int Volume = 1;
    SExePrice Price;  // market unless set
    Leg TakeProfitLeg;
    Leg StopLossLeg;
    // The kind of the legs: 0 price, 1 price difference, 2 percent (fixed legs), 3 trailing
    // take-profit, 4 trailing stop-loss; -1 none. The trading module calls it StopType, the
    // strategy module TrailKind: both names are the one field.
    union {
        int StopType = -1;
        int TrailKind;
    };

    Prefill() = default;
    Prefill(const Prefill&) = default;
    Prefill& operator=(const Prefill&) = default;
    ~Prefill() override;

    // "根据时间" or "根据行情"; empty for another kind.
    std::string GetPrefillName() const;
    // "当时间满足09:30:00时", or "当价格>3510.0时" with the decimals of InstrumentId.
    std::string GetTriggerDesc() const;
};

}  // namespace qvEngine
