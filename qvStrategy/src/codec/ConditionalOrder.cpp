// The conditional order (kind 13): an order object that the server sends when a time of day or a
// last price is reached, with optional take-profit and stop-loss legs.
#include "codec/CodecKinds.h"
#include "codec/ObjectShapes.h"
#include "codec/RuleKit.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/records/ReadPriceSource.h"
#include "qvEngine/records/StopLegPairs.h"
#include "qvEngine/records/WritePriceSource.h"

namespace qvstrategy {

namespace JsonRead = qvEngine::JsonRead;
using qvEngine::PrefillParam;
using qvEngine::RefPtr;

namespace {

constexpr int kFamilyPrefill = 8;
constexpr int kCondTypeLegs = 8;
constexpr int64_t kStopTypeDifference = 1;
constexpr int64_t kStopTypeRate = 3;
constexpr int64_t kStopTypeTraceWin = 4;
constexpr int64_t kStopTypeTraceLoss = 5;
constexpr uint32_t kOperationClose = 2;

// A fixed leg's level: a rate leg's Value carries the bits of a double.
Json::Value FixedLevel(const WinlossStrategy& leg) {
    if (leg.Mode == kStopTypeRate) {
        return RateFromBits(leg.Value);
    }
    return Json::Int64(leg.Value);
}

bool LegPricesCanBeWritten(const PrefillParam& p) {
    for (const WinlossStrategy* leg : {p.TakeProfitLeg.get(), p.StopLossLeg.get()}) {
        if (leg != nullptr && !PriceSourceCanBeWritten(leg->PriceSource)) {
            return false;
        }
    }
    return PriceSourceCanBeWritten(p.Price);
}

bool TriggerCanBeWritten(const PrefillParam& p) {
    return p.TriggerKind == PrefillParam::kByTime ||
           (p.TriggerKind == PrefillParam::kByPrice &&
            (p.Compare == PrefillParam::kAbove || p.Compare == PrefillParam::kBelow));
}

// The order object of rule 0's "params". With both legs the take-profit's "stop_type" stays:
// LegsCanBeSent has made sure the stop-loss reads back under it.
Json::Value OrderObject(const PrefillParam& p) {
    static const ObjectShapes<12> shapes(
        {"cond_type", "direction", "down_level", "down_price", "hedge_flag", "instrument_id",
         "pos_type", "price", "stop_type", "up_level", "up_price", "vol_total_original"});
    const bool buy = p.OffsetFlag == kOperationClose ? p.IsSell != 0 : p.IsSell == 0;
    Json::Value condType;
    Json::Value direction = buy ? 1 : 0;
    Json::Value downLevel;
    Json::Value downPrice;
    Json::Value hedgeFlag = p.HedgeFlag;
    Json::Value instrument = p.InstrumentId;
    Json::Value posType = p.PosType;
    Json::Value price;
    WritePriceSource(price, p.Price);
    Json::Value stopType;
    Json::Value upLevel;
    Json::Value upPrice;
    Json::Value volume = p.Volume;
    if (const WinlossStrategy* leg = p.StopLossLeg.get()) {
        condType = kCondTypeLegs;
        const bool trailing = leg->Type != 0;
        stopType = Json::Int64(trailing ? kStopTypeTraceLoss : leg->Mode);
        downLevel = trailing ? Json::Value(Json::Int64(leg->Value)) : FixedLevel(*leg);
        WritePriceSource(downPrice, leg->PriceSource);
    }
    if (const WinlossStrategy* leg = p.TakeProfitLeg.get()) {
        condType = kCondTypeLegs;
        const bool trailing = leg->Type != 0;
        stopType = Json::Int64(trailing ? kStopTypeTraceWin : leg->Mode);
        upLevel =
            trailing ? ArrayOf(Json::Int64(leg->Mode), Json::Int64(leg->Value)) : FixedLevel(*leg);
        WritePriceSource(upPrice, leg->PriceSource);
    }
    return shapes.Make({&condType, &direction, &downLevel, &downPrice, &hedgeFlag, &instrument,
                        &posType, &price, &stopType, &upLevel, &upPrice, &volume});
}

RefPtr<WinlossStrategy> MakeLeg(int type, int64_t mode, int64_t value, const Json::Value& price) {
    RefPtr<WinlossStrategy> leg = new WinlossStrategy;
    leg->Type = type;
    leg->Mode = mode;
    leg->Value = value;
    ReadPriceSource(price, leg->PriceSource);
    return leg;
}

RefPtr<WinlossStrategy> FixedLeg(int64_t stopType,
                                 const Json::Value& level,
                                 const Json::Value& price) {
    const int64_t value = stopType == kStopTypeRate ? RateToBits(JsonRead::Double(level, 0.0))
                                                    : NumberAs<int64_t>(level);
    return MakeLeg(0, stopType, value, price);
}

// The legs the order object names by its "stop_type".
void ReadLegs(const Json::Value& order,
              RefPtr<WinlossStrategy>& takeProfit,
              RefPtr<WinlossStrategy>& stopLoss) {
    int64_t stopType = 0;
    if (!JsonRead::TryInt64(Get(order, "stop_type"), &stopType)) {
        return;
    }
    const Json::Value& up = Get(order, "up_level");
    const Json::Value& down = Get(order, "down_level");
    const Json::Value& upPrice = Get(order, "up_price");
    const Json::Value& downPrice = Get(order, "down_price");
    if (stopType >= kStopTypeDifference && stopType <= kStopTypeRate) {
        if (IsNumber(down)) {
            stopLoss = FixedLeg(stopType, down, downPrice);
        }
        if (IsNumber(up)) {
            takeProfit = FixedLeg(stopType, up, upPrice);
        }
    } else if (stopType == kStopTypeTraceWin) {
        if (up.isArray() && up.size() >= 2 && JsonRead::IsInteger(JsonRead::At(up, 0)) &&
            JsonRead::IsInteger(JsonRead::At(up, 1))) {
            takeProfit = MakeLeg(1, JsonRead::Int64(JsonRead::At(up, 0), 0),
                                 JsonRead::Int64(JsonRead::At(up, 1), 0), upPrice);
        }
        if (IsNumber(down)) {
            stopLoss = MakeLeg(0, kStopTypeDifference, NumberAs<int64_t>(down), downPrice);
        }
    } else if (stopType == kStopTypeTraceLoss && IsNumber(down)) {
        stopLoss = MakeLeg(1, 0, NumberAs<int64_t>(down), downPrice);
    }
}

// The trigger from rule 0's operands; false when they name none this client knows.
bool ReadTrigger(const Json::Value& rule, PrefillParam& p) {
    const Json::Value& a = Get(rule, "comp_a");
    const Json::Value& b = Get(rule, "comp_b");
    const auto byTime = [&p](const Json::Value& seconds) {
        p.TriggerKind = PrefillParam::kByTime;
        p.TriggerArg = NumberAs<int>(seconds);
        return true;
    };
    const auto byLastPrice = [&p](const Json::Value& price, int compare) {
        p.TriggerKind = PrefillParam::kByPrice;
        p.TriggerArg = 0;
        p.Compare = compare;
        p.TriggerPrice = NumberAs<int64_t>(price);
        return true;
    };
    if (IsText(a, "time")) {
        return byTime(b);
    }
    if (IsText(a, "last_price")) {
        return byLastPrice(b, PrefillParam::kAbove);
    }
    if (!a.isString()) {
        if (IsText(b, "time")) {
            return byTime(a);
        }
        if (IsText(b, "last_price")) {
            return byLastPrice(a, PrefillParam::kBelow);
        }
    }
    return false;
}

}  // namespace

EEncodeStrategy WritePrefill(SStrategyInfo& info, const PrefillParam& p, EncodeTarget t) {
    if (!LegsCanBeSent(p.TakeProfitLeg.get(), p.StopLossLeg.get(), t.why)) {
        return EEncodeStrategy::kLegs;
    }
    if (!TriggerCanBeWritten(p)) {
        t.why = "条件单的触发条件无法下达: 须为时间, 或最新价高于或低于某一价格";
        return EEncodeStrategy::kTrigger;
    }
    if (!LegPricesCanBeWritten(p)) {
        t.why = "执行价的类型无法下达";
        return EEncodeStrategy::kPriceSource;
    }
    t.descriptor =
        MakeDescriptor(info, kUserDefined, "underground_order", ArrayOf(kFamilyPrefill, p.LocalId));
    const Json::Value instrument = ArrayOf(p.InstrumentId);
    t.rules = Json::Value(Json::arrayValue);
    if (p.TriggerKind == PrefillParam::kByTime) {
        const int on = p.TriggerArg >= 0 &&
                               static_cast<uint32_t>(p.TriggerArg) >= qvEngine::ExchangeTimeOfDay()
                           ? 1
                           : 0;
        t.rules.append(MakeRule({.enable = on,
                                 .compA = Name("time"),
                                 .compB = p.TriggerArg,
                                 .compParams = instrument,
                                 .params = OrderObject(p),
                                 .action = p.OffsetFlag,
                                 .logPoint = 1,
                                 .trigger = 3}));
        t.rules.append(MakeRule({.enable = 1 - on,
                                 .compA = p.TriggerArg,
                                 .compB = Name("time"),
                                 .action = 0,
                                 .trigger = 1,
                                 .seqNo = 1}));
        return EEncodeStrategy::kOk;
    }
    // The price trigger watches the last price.
    const bool above = p.Compare == PrefillParam::kAbove;
    const Json::Value price = Json::Int64(p.TriggerPrice);
    t.rules.append(MakeRule({.enable = 1,
                             .compA = above ? Json::Value("last_price") : price,
                             .compB = above ? price : Json::Value("last_price"),
                             .compParams = instrument,
                             .params = OrderObject(p),
                             .action = p.OffsetFlag,
                             .logPoint = 1,
                             .trigger = 3}));
    return EEncodeStrategy::kOk;
}

void ReadPrefill(const Json::Value& descriptor, const Json::Value& rules, SStrategyInfo& info) {
    info.Param.reset();
    info.Type = qvEngine::ST_UNDERGROUND_ORDER;
    const Json::Value& rule = RuleAt(rules, 0);
    const Json::Value& order = Get(rule, "params");
    if (!order.isObject()) {
        return;
    }
    RefPtr<PrefillParam> p = new PrefillParam;
    info.Param = p;
    info.Action = ActionOf(rule);
    p->OffsetFlag = static_cast<uint32_t>(info.Action);
    // The order's GUID: a modify request names it again.
    p->LocalId = JsonRead::String(JsonRead::At(Get(descriptor, "sid"), 1));
    p->InstrumentId = JsonRead::String(order, "instrument_id", "");
    const bool directionOne = NumberAs<int64_t>(Get(order, "direction")) == 1;
    p->IsSell = (p->OffsetFlag == kOperationClose ? directionOne : !directionOne) ? 1 : 0;
    p->HedgeFlag = NumberAs<uint32_t>(Get(order, "hedge_flag"));
    p->PosType = NumberAs<uint32_t>(Get(order, "pos_type"));
    ReadPriceSource(Get(order, "price"), p->Price);
    p->Volume = NumberAs<uint32_t>(Get(order, "vol_total_original"));
    RefPtr<WinlossStrategy> takeProfit;
    RefPtr<WinlossStrategy> stopLoss;
    ReadLegs(order, takeProfit, stopLoss);
    if (!ReadTrigger(rule, *p)) {
        p->TriggerKind = PrefillParam::kNoTrigger;
        return;
    }
    p->TakeProfitLeg = takeProfit;
    p->StopLossLeg = stopLoss;
}

}  // namespace qvstrategy
