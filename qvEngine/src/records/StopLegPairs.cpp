#include "qvEngine/records/StopLegPairs.h"

namespace {

constexpr int64_t kStopTypeDifference = 1;

}  // namespace

bool LegsCanBeSent(const WinlossStrategy* takeProfit,
                   const WinlossStrategy* stopLoss,
                   std::string& why) {
    if (takeProfit == nullptr || stopLoss == nullptr) {
        return true;
    }
    const bool fixedPair =
        takeProfit->Type == 0 && stopLoss->Type == 0 && takeProfit->Mode == stopLoss->Mode;
    const bool trailingWin =
        takeProfit->Type != 0 && stopLoss->Type == 0 && stopLoss->Mode == kStopTypeDifference;
    if (fixedPair || trailingWin) {
        return true;
    }
    why =
        "止盈与止损无法一同下达: 两者须为同一种固定止盈止损(价差、价格或百分比), "
        "或跟踪止盈配以价差止损";
    return false;
}
