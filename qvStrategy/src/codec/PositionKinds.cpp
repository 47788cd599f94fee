// Fixed and trailing take-profit and stop-loss of one position (kinds 3, 4, 7 and 8), optionally
// tied to one order by its local id.
#include "StrategyFacts.h"
#include "codec/CodecKinds.h"
#include "codec/RuleKit.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/records/ReadPriceSource.h"
#include "qvEngine/records/WritePriceSource.h"

namespace qvstrategy {

namespace JsonRead = qvEngine::JsonRead;
using qvEngine::RefPtr;
using qvEngine::SPos;

namespace {

constexpr int kFamilyWin = 1;
constexpr int kFamilyLoss = 2;
// Actions: close the position; with an order: act on that order; arm the pullback rule.
constexpr int kActionClosePosition = 8;
constexpr int kActionCloseOrder = 2;
constexpr int kActionArm = 11;

bool IsLong(const SPos& pos) {
    return pos.Direction != qvEngine::TD_SELL;
}

// ["last_price", "-", "cost"]: price minus position cost.
Json::Value CostDistance() {
    return ArrayOf("last_price", "-", "cost");
}

// ["max_price", "-", "last_price"]: peak minus price.
Json::Value PeakDistance() {
    return ArrayOf("max_price", "-", "last_price");
}

Json::Value PositionArray(const SPos& pos) {
    Json::Value array(Json::arrayValue);
    qvEngine::WritePosition(array, pos);
    return array;
}

// A copy of base with the items appended.
template <typename... Items>
Json::Value Plus(const Json::Value& base, const Items&... items) {
    Json::Value array = base;
    (array.append(Item(items)), ...);
    return array;
}

Json::Value PositionDescriptor(const SStrategyInfo& info,
                               const qvEngine::WithposParam& p,
                               int family,
                               const char* sname) {
    Json::Value sid = ArrayOf(family);
    qvEngine::WritePosition(sid, p.Pos);
    if (!p.LocalId.empty()) {
        sid.append(p.LocalId);
    }
    return MakeDescriptor(info, kUserDefined, sname, std::move(sid));
}

// The rule that closes the position when a and b compare (the short form).
Json::Value ClosePosition(int enable,
                          Json::Value a,
                          Json::Value b,
                          const Json::Value& position,
                          const Json::Value& price) {
    return MakeRule({.enable = enable,
                     .compA = std::move(a),
                     .compB = std::move(b),
                     .compParams = position,
                     .params = Plus(position, price),
                     .action = kActionClosePosition,
                     .logPoint = 1,
                     .trigger = 3});
}

// The rule that closes the order's position when a and b compare (the long form).
Json::Value CloseOrder(Json::Value a,
                       Json::Value b,
                       const Json::Value& position,
                       const Json::Value& price,
                       const std::string& localId,
                       int seqNo) {
    return MakeRule({.enable = 0,
                     .compA = std::move(a),
                     .compB = std::move(b),
                     .compParams = Plus(position, localId),
                     .params = Plus(position, price, localId),
                     .action = kActionCloseOrder,
                     .logPoint = 1,
                     .trigger = 1,
                     .seqNo = seqNo});
}

// What the rules that watch an order compare: the order's position size and whether the order is
// alive.
struct OrderWatch {
    Json::Value currencyAndId;  // [currency, local id]
};

Json::Value PositionSize(const OrderWatch& watch, int enable, int trigger, Json::Value seqNo) {
    return MakeRule({.enable = enable,
                     .compA = Name("position_size"),
                     .compB = 1,
                     .compParams = watch.currencyAndId,
                     .action = 0,
                     .logPoint = 0,
                     .trigger = trigger,
                     .seqNo = std::move(seqNo)});
}

Json::Value OrderAlive(const OrderWatch& watch, int logPoint) {
    return MakeRule({.enable = 0,
                     .compA = Name("local_id_alive"),
                     .compB = 0,
                     .compParams = watch.currencyAndId,
                     .action = 0,
                     .logPoint = logPoint,
                     .trigger = 3});
}

OrderWatch WatchOf(const qvEngine::WithposParam& p) {
    return {ArrayOf(CurrencyText(p.Pos.InstrumentId), p.LocalId)};
}

EEncodeStrategy RefusePriceSource(std::string& why) {
    why = "执行价的类型无法下达";
    return EEncodeStrategy::kPriceSource;
}

// "params" of an acting or pullback rule: at least four position items, and an item 4, when
// present, that is a price source.
bool ParamsAreSound(const Json::Value& params) {
    if (!params.isArray() || params.size() <= 3) {
        return false;
    }
    if (params.size() < 5) {
        return true;
    }
    const Json::Value& price = JsonRead::At(params, 4);
    if (price.isString() || JsonRead::IsInteger(price)) {
        return true;
    }
    return IsArrayOf(price, 2) &&
           (IsText(JsonRead::At(price, 0), "ask_bid_price") ||
            IsText(JsonRead::At(price, 0), "r_ask_bid_price")) &&
           JsonRead::IsInteger(JsonRead::At(price, 1));
}

qvEngine::SExePrice ExePriceOf(const Json::Value& params) {
    qvEngine::SExePrice price;
    if (params.size() > 4) {
        ReadPriceSource(JsonRead::At(params, 4), price);
    }
    return price;
}

std::string LocalIdOf(const Json::Value& sid) {
    return JsonRead::String(JsonRead::At(sid, 5));
}

// |the integer operand| of a rule whose other operand is an expression; 0 otherwise.
int64_t DistanceOf(const Json::Value& rule) {
    const Json::Value& a = Get(rule, "comp_a");
    const Json::Value& b = Get(rule, "comp_b");
    if (JsonRead::IsInteger(a) && b.isArray()) {
        return AbsSaturated(JsonRead::Int64(a, 0));
    }
    if (JsonRead::IsInteger(b) && a.isArray()) {
        return AbsSaturated(JsonRead::Int64(b, 0));
    }
    return 0;
}

bool HasIntegerOperand(const Json::Value& rule) {
    return JsonRead::IsInteger(Get(rule, "comp_a")) || JsonRead::IsInteger(Get(rule, "comp_b"));
}

void ReadWinLose(int type,
                 const Json::Value& descriptor,
                 const Json::Value& rules,
                 SStrategyInfo& info) {
    info.Param.reset();
    info.Type = type;
    const Json::Value& sid = Get(descriptor, "sid");
    SPos pos;
    if (!qvEngine::ReadPosition(sid, pos) || !(IsArrayOf(rules, 1) || IsArrayOf(rules, 4))) {
        return;
    }
    const Json::Value& acting = RuleAt(rules, rules.size() == 1 ? 0 : 1);
    const Json::Value& params = Get(acting, "params");
    if (!(IsNumber(Get(acting, "comp_a")) || IsNumber(Get(acting, "comp_b"))) ||
        !ParamsAreSound(params)) {
        return;
    }
    RefPtr<qvEngine::WinLoseParam> param = new qvEngine::WinLoseParam;
    param->Pos = pos;
    param->ExePrice = ExePriceOf(params);
    qvEngine::ReadWinLoseOperands(acting, *param);
    param->LocalId = LocalIdOf(sid);
    info.Action = ActionOf(acting);
    info.Param = param;
}

}  // namespace

EEncodeStrategy WriteWinLose(SStrategyInfo& info, qvEngine::WinLoseParam& p, EncodeTarget t) {
    using qvEngine::WinLoseParam;
    if (!PriceSourceCanBeWritten(p.ExePrice)) {
        return RefusePriceSource(t.why);
    }
    if (p.Mode != WinLoseParam::kPrice && p.Mode != WinLoseParam::kRate) {
        p.Mode = WinLoseParam::kDifference;
    }
    const bool win = info.Type == qvEngine::ST_STOP_WIN;
    // Take-profit long and stop-loss short fire above the level; the others below it.
    const bool above = win == IsLong(p.Pos);
    Json::Value x;
    Json::Value y;
    switch (p.Mode) {
        case WinLoseParam::kPrice:
            x = above ? Json::Value("last_price") : Json::Value(Json::Int64(AbsSaturated(p.Value)));
            y = above ? Json::Value(Json::Int64(AbsSaturated(p.Value))) : Json::Value("last_price");
            break;
        case WinLoseParam::kDifference:
            x = above ? CostDistance() : Json::Value(Json::Int64(NegSaturated(p.Value)));
            y = above ? Json::Value(Json::Int64(p.Value)) : CostDistance();
            break;
        default:
            x = above ? Json::Value("win_rate") : Json::Value(-p.Percent);
            y = above ? Json::Value(p.Percent) : Json::Value("win_rate");
            break;
    }
    t.descriptor =
        PositionDescriptor(info, p, win ? kFamilyWin : kFamilyLoss, win ? "stop_win" : "stop_loss");
    const Json::Value position = PositionArray(p.Pos);
    Json::Value price;
    WritePriceSource(price, p.ExePrice);
    t.rules = Json::Value(Json::arrayValue);
    if (p.LocalId.empty()) {
        info.Action = kActionClosePosition;
        t.rules.append(ClosePosition(1, x, y, position, price));
        return EEncodeStrategy::kOk;
    }
    info.Action = kActionCloseOrder;
    const OrderWatch watch = WatchOf(p);
    t.rules.append(PositionSize(watch, 1, 4, ArrayOf(2, 4)));
    t.rules.append(CloseOrder(x, y, position, price, p.LocalId, 3));
    t.rules.append(PositionSize(watch, 0, 1, 2));
    t.rules.append(OrderAlive(watch, 1));
    return EEncodeStrategy::kOk;
}

EEncodeStrategy WriteTraceStop(SStrategyInfo& info, const qvEngine::TraceParam& p, EncodeTarget t) {
    if (!PriceSourceCanBeWritten(p.ExePrice)) {
        return RefusePriceSource(t.why);
    }
    const bool win = info.Type == qvEngine::ST_TRACE_STOP_WIN;
    const bool isLong = IsLong(p.Pos);
    const Json::Value start = Json::Int64(AbsSaturated(p.StartPoint));
    const Json::Value pullback = Json::Int64(AbsSaturated(p.PullbackPoint));
    // A trailing stop-loss arms at once: its start rule compares 1 with 0.
    const Json::Value sa = !win     ? Json::Value(1)
                           : isLong ? CostDistance()
                                    : Json::Value(Json::Int64(-AbsSaturated(p.StartPoint)));
    const Json::Value sb = !win ? Json::Value(0) : isLong ? start : CostDistance();
    const Json::Value pa =
        isLong ? PeakDistance() : Json::Value(Json::Int64(-AbsSaturated(p.PullbackPoint)));
    const Json::Value pb = isLong ? pullback : PeakDistance();
    t.descriptor =
        PositionDescriptor(info, p, kFamilyWin, win ? "trace_stop_win" : "trace_stop_loss");
    const Json::Value position = PositionArray(p.Pos);
    // The order the start rule names: [instrument, direction, null, aim, position type].
    const Json::Value order =
        ArrayOf(position[0], position[1], Json::Value(), position[2], position[3]);
    Json::Value price;
    WritePriceSource(price, p.ExePrice);
    const int armed = p.PullbackEnabled != 0 ? 1 : 0;
    t.rules = Json::Value(Json::arrayValue);
    if (p.LocalId.empty()) {
        info.Action = kActionClosePosition;
        t.rules.append(MakeRule({.enable = 1,
                                 .compA = sa,
                                 .compB = sb,
                                 .compParams = position,
                                 .params = order,
                                 .action = kActionArm,
                                 .trigger = 1,
                                 .seqNo = 2}));
        t.rules.append(ClosePosition(armed, pa, pb, position, price));
        return EEncodeStrategy::kOk;
    }
    info.Action = kActionCloseOrder;
    const OrderWatch watch = WatchOf(p);
    t.rules.append(PositionSize(watch, 1, 4, ArrayOf(2, 5)));
    t.rules.append(MakeRule({.enable = 0,
                             .compA = sa,
                             .compB = sb,
                             .compParams = Plus(position, p.LocalId),
                             .params = Plus(order, p.LocalId),
                             .action = kActionArm,
                             .logPoint = 1,
                             .trigger = 1,
                             .seqNo = 3}));
    t.rules.append(CloseOrder(pa, pb, position, price, p.LocalId, 4));
    t.rules.append(PositionSize(watch, 0, 1, 3));
    t.rules.append(OrderAlive(watch, 0));
    return EEncodeStrategy::kOk;
}

}  // namespace qvstrategy

namespace qvEngine {

using namespace qvstrategy;

void WritePosition(Json::Value& array, const SPos& pos) {
    array.append(pos.InstrumentId);
    array.append(Json::UInt(IsLong(pos) ? 1 : 0));
    array.append(Json::UInt(pos.Aim == AIM_SPECULATION ? 1 : 3));
    array.append(Json::UInt(pos.Yesterday != 0 ? POS_YESTERDAY : POS_TODAY));
}

bool ReadPosition(const Json::Value& array, SPos& pos) {
    if (!array.isArray() || array.size() < 5) {
        return false;
    }
    const Json::Value& code = JsonRead::At(array, 1);
    bool anyInteger = false;
    for (Json::ArrayIndex i = 1; i <= 4; ++i) {
        anyInteger = anyInteger || JsonRead::IsInteger(JsonRead::At(array, i));
    }
    if (!code.isString() && !anyInteger) {
        return false;
    }
    if (code.isString()) {
        pos.InstrumentId = JsonRead::String(code);
    } else if (int id = 0; JsonRead::TryInt(code, &id)) {
        pos.InstrumentId = InstrumentCode(id);
    } else {
        pos.InstrumentId.clear();
    }
    const auto isOne = [&array](Json::ArrayIndex i) {
        return NumberAs<int64_t>(JsonRead::At(array, i)) == 1;
    };
    pos.Direction = JsonRead::Double(JsonRead::At(array, 2), 0.0) != 0.0 ? TD_BUY : TD_SELL;
    pos.Aim = isOne(3) ? AIM_SPECULATION : AIM_HEDGE;
    pos.Yesterday = isOne(4) ? 1 : 0;
    return true;
}

void ReadWinLoseOperands(const Json::Value& rule, WinLoseParam& param) {
    const Json::Value& a = Get(rule, "comp_a");
    const Json::Value& b = Get(rule, "comp_b");
    if (IsNumber(a)) {
        if (b.isArray()) {
            param.Mode = WinLoseParam::kDifference;
            param.Value = NegSaturated(NumberAs<int64_t>(a));
        } else if (IsText(b, "last_price")) {
            param.Mode = WinLoseParam::kPrice;
            param.Value = AbsSaturated(NumberAs<int64_t>(a));
        } else if (IsText(b, "win_rate")) {
            param.Mode = WinLoseParam::kRate;
            param.Percent = -JsonRead::Double(a, 0.0);
        }
    } else if (a.isArray()) {
        param.Mode = WinLoseParam::kDifference;
        param.Value = NumberAs<int64_t>(b);
    } else if (IsText(a, "last_price")) {
        param.Mode = WinLoseParam::kPrice;
        param.Value = AbsSaturated(NumberAs<int64_t>(b));
    } else if (IsText(a, "win_rate")) {
        param.Mode = WinLoseParam::kRate;
        param.Percent = JsonRead::Double(b, 0.0);
    }
}

void ReadStopWin(const Json::Value& descriptor, const Json::Value& rules, SStrategyInfo& info) {
    ReadWinLose(ST_STOP_WIN, descriptor, rules, info);
}

void ReadStopLoss(const Json::Value& descriptor, const Json::Value& rules, SStrategyInfo& info) {
    ReadWinLose(ST_STOP_LOSS, descriptor, rules, info);
}

void ReadTrace(const Json::Value& descriptor, const Json::Value& rules, SStrategyInfo& info) {
    info.Param.reset();
    info.Type = ST_TRACE_STOP_WIN;
    const Json::Value& sid = Get(descriptor, "sid");
    SPos pos;
    if (!ReadPosition(sid, pos) || !(IsArrayOf(rules, 2) || IsArrayOf(rules, 5))) {
        return;
    }
    const Json::ArrayIndex first = rules.size() == 2 ? 0 : 1;
    const Json::Value& start = RuleAt(rules, first);
    const Json::Value& pullback = RuleAt(rules, first + 1);
    const Json::Value& params = Get(pullback, "params");
    if (!ParamsAreSound(params) || !HasIntegerOperand(start) || !HasIntegerOperand(pullback)) {
        return;
    }
    RefPtr<TraceParam> param = new TraceParam;
    param->Pos = pos;
    param->ExePrice = ExePriceOf(params);
    param->StartPoint = DistanceOf(start);
    param->PullbackPoint = DistanceOf(pullback);
    const auto isInteger = [](const Json::Value& value, int64_t n) {
        return JsonRead::IsInteger(value) && JsonRead::Int64(value, n + 1) == n;
    };
    if (isInteger(Get(start, "comp_a"), 1) && isInteger(Get(start, "comp_b"), 0)) {
        param->StartPoint = 0;
        info.Type = ST_TRACE_STOP_LOSS;
    }
    param->LocalId = LocalIdOf(sid);
    param->PullbackEnabled = JsonRead::Double(Get(pullback, "enable"), 0.0) != 0.0 ? 1 : 0;
    info.Action = ActionOf(pullback);
    info.Param = param;
}

}  // namespace qvEngine
