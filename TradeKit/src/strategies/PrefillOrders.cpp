#include "strategies/PrefillOrders.h"

#include "strategies/LegKinds.h"

namespace tradeKit {

namespace {

// The stop types of a fixed leg's Mode.
constexpr int64_t kByDifference = 1;
constexpr int64_t kByPrice = 2;
constexpr int64_t kByRate = 3;

qvEngine::RefPtr<WinlossStrategy> MakeLeg(const qvEngine::Prefill::Leg& from,
                                          int type,
                                          int64_t mode) {
    qvEngine::RefPtr<WinlossStrategy> leg(new WinlossStrategy);
    leg->Type = type;
    leg->PriceSource = from.PriceSource;
    leg->Mode = mode;
    leg->Value = from.Level;  // a rate's bits travel unchanged
    return leg;
}

void SetLegs(const qvEngine::Prefill& prefill, qvEngine::SSubmitInfo& info) {
    const qvEngine::Prefill::Leg& takeProfit = prefill.TakeProfitLeg;
    const qvEngine::Prefill::Leg& stopLoss = prefill.StopLossLeg;
    const bool hasTakeProfit = takeProfit.Present != 0;
    const bool hasStopLoss = stopLoss.Present != 0;
    switch (prefill.TrailKind) {
        case 0:
        case 1:
        case 2: {
            const int64_t mode = prefill.TrailKind == 0   ? kByPrice
                                 : prefill.TrailKind == 1 ? kByDifference
                                                          : kByRate;
            if (hasTakeProfit) {
                info.TakeProfit = MakeLeg(takeProfit, kFixedLeg, mode);
            }
            if (hasStopLoss) {
                info.StopLoss = MakeLeg(stopLoss, kFixedLeg, mode);
            }
            break;
        }
        case 3:  // trailing take-profit; a stop-loss only beside it
            if (hasTakeProfit) {
                info.TakeProfit = MakeLeg(takeProfit, kTrailingLeg, takeProfit.Trigger);
                if (hasStopLoss) {
                    info.StopLoss = MakeLeg(stopLoss, kFixedLeg, kByDifference);
                }
            }
            break;
        case 4:  // trailing stop-loss only
            if (hasStopLoss) {
                info.StopLoss = MakeLeg(stopLoss, kTrailingLeg, 0);
            }
            break;
        default:
            break;
    }
}

}  // namespace

qvEngine::RefPtr<qvEngine::SSubmitInfo> PrefillSubmit(const qvEngine::Prefill& prefill,
                                                      int user,
                                                      EPrefillRequest request) {
    qvEngine::RefPtr<qvEngine::SSubmitInfo> info(new qvEngine::SSubmitInfo);
    info->Initiator = user;
    info->Pos.InstrumentId = prefill.InstrumentId;
    info->Pos.Yesterday = prefill.PosType == qvEngine::POS_YESTERDAY ? 1 : 0;
    info->Pos.Aim = prefill.HedgeFlag == qvEngine::AIM_SPECULATION ? qvEngine::AIM_SPECULATION
                                                                   : qvEngine::AIM_HEDGE;
    if (prefill.OffsetFlag == qvEngine::OP_OPEN) {
        info->OffsetFlag = qvEngine::OP_OPEN;
        info->Pos.Direction = prefill.IsSell == 0 ? qvEngine::TD_BUY : qvEngine::TD_SELL;
    } else {
        // A sell closes a long position.
        info->OffsetFlag = qvEngine::OP_CLOSE;
        info->Pos.Direction = prefill.IsSell != 0 ? qvEngine::TD_BUY : qvEngine::TD_SELL;
    }
    info->IsLimit = prefill.Price.Kind != qvEngine::PK_MARKET ? 1 : 0;
    info->Price = prefill.Price.Value;
    info->VolTotalOriginal = prefill.Volume;
    info->Kind = qvEngine::SK_CONDITION;
    info->SubKind = request;
    info->Condition = new qvEngine::Prefill::Condition(prefill);
    SetLegs(prefill, *info);
    return info;
}

}  // namespace tradeKit
