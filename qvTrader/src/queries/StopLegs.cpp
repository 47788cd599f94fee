#include "queries/StopLegs.h"

#include "JsonMoney.h"
#include "queries/QueryAnswer.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/records/ReadPriceSource.h"

namespace qvtrader {

namespace JsonRead = qvEngine::JsonRead;
using qvEngine::RefPtr;

namespace {

enum EStopType : int {
    STOP_BY_DIFFERENCE = 1,
    STOP_BY_PRICE = 2,
    STOP_BY_PERCENT = 3,
    STOP_TRAILING_PROFIT = 4,
    STOP_TRAILING_LOSS = 5,
};

RefPtr<WinlossStrategy> Leg(int type, int64_t mode, const Json::Value& price) {
    RefPtr<WinlossStrategy> leg = new WinlossStrategy;
    leg->Type = type;
    leg->Mode = mode;
    ReadPriceSource(price, leg->PriceSource);
    return leg;
}

// A fixed leg of stop type 1 to 3 from a level; a percentage keeps its double's bits.
RefPtr<WinlossStrategy> FixedLeg(int stopType, const Json::Value& level, const Json::Value& price) {
    RefPtr<WinlossStrategy> leg = Leg(0, stopType, price);
    leg->Value =
        stopType == STOP_BY_PERCENT ? RateToBits(JsonRead::Double(level, 0.0)) : JsonToInt64(level);
    return leg;
}

int PrefillStopType(int64_t mode) {
    if (mode == STOP_BY_PRICE) {
        return 0;
    }
    return mode == STOP_BY_DIFFERENCE ? 1 : 2;
}

void CopyLeg(qvEngine::Prefill::Leg& to, const WinlossStrategy& from) {
    to.Present = 1;
    to.Trigger = from.Mode;
    to.Level = from.Value;
    to.PriceSource = from.PriceSource;
}

}  // namespace

void ReadStopLegs(const Json::Value& object,
                  RefPtr<WinlossStrategy>& takeProfit,
                  RefPtr<WinlossStrategy>& stopLoss) {
    SStopLegValues values;
    values.condType = JsonRead::Int(object, "cond_type", 0);
    if (values.condType != 7 && values.condType != 8) {
        takeProfit.reset();
        stopLoss.reset();
        return;  // no legs to look for
    }
    values.stopType = &JsonRead::Member(object, "stop_type");
    values.up = &JsonRead::Member(object, "up_level");
    values.down = &JsonRead::Member(object, "down_level");
    values.upPrice = &JsonRead::Member(object, "up_price");
    values.downPrice = &JsonRead::Member(object, "down_price");
    ReadStopLegs(values, takeProfit, stopLoss);
}

void ReadStopLegs(const SStopLegValues& values,
                  RefPtr<WinlossStrategy>& takeProfit,
                  RefPtr<WinlossStrategy>& stopLoss) {
    takeProfit.reset();
    stopLoss.reset();
    const int condType = values.condType;
    const Json::Value& stopValue = *values.stopType;
    if ((condType != 7 && condType != 8) || !IsJsonInteger(stopValue)) {
        return;
    }
    const int stopType = JsonRead::Int(stopValue, 0);
    const Json::Value& up = *values.up;
    const Json::Value& down = *values.down;
    const Json::Value& upPrice = *values.upPrice;
    const Json::Value& downPrice = *values.downPrice;
    switch (stopType) {
        case STOP_BY_DIFFERENCE:
        case STOP_BY_PRICE:
        case STOP_BY_PERCENT:
            if (IsJsonNumber(down)) {
                stopLoss = FixedLeg(stopType, down, downPrice);
            }
            if (IsJsonNumber(up)) {
                takeProfit = FixedLeg(stopType, up, upPrice);
            }
            break;
        case STOP_TRAILING_PROFIT:
            if (up.isArray() && up.size() >= 2 && IsJsonInteger(up[0]) && IsJsonInteger(up[1])) {
                takeProfit = Leg(1, JsonRead::Int64(up[0], 0), upPrice);
                takeProfit->Value = JsonRead::Int64(up[1], 0);
                const Json::Value& triggered = JsonRead::At(up, 2);
                takeProfit->Triggered =
                    IsJsonInteger(triggered) && JsonRead::Int64(triggered, 0) != 0 ? 1 : 0;
            }
            if (IsJsonNumber(down)) {
                stopLoss = FixedLeg(STOP_BY_DIFFERENCE, down, downPrice);
            }
            break;
        case STOP_TRAILING_LOSS:
            if (IsJsonNumber(down)) {
                stopLoss = Leg(1, 0, downPrice);
                stopLoss->Value = JsonToInt64(down);
            }
            break;
        default:
            break;
    }
}

void SetPrefillLegs(qvEngine::Prefill& prefill,
                    const WinlossStrategy* takeProfit,
                    const WinlossStrategy* stopLoss) {
    if (takeProfit != nullptr) {
        CopyLeg(prefill.TakeProfitLeg, *takeProfit);
        prefill.StopType = takeProfit->Type == 1 ? 3 : PrefillStopType(takeProfit->Mode);
    }
    if (stopLoss != nullptr) {
        CopyLeg(prefill.StopLossLeg, *stopLoss);
        if (stopLoss->Type == 1) {
            prefill.StopType = 4;
        } else if (takeProfit == nullptr) {
            prefill.StopType = PrefillStopType(stopLoss->Mode);
        }
    }
}

}  // namespace qvtrader
