// The kinds that watch the account rather than one position: time, daily fixed loss, total
// equity, minimum funds, system trailing, single-position loss limit, net-profit trailing, entry
// limit and maintenance margin.
#include "codec/CodecKinds.h"
#include "codec/RuleKit.h"
#include "qvEngine/json/JsonRead.h"

namespace qvstrategy {

namespace JsonRead = qvEngine::JsonRead;
using qvEngine::RefPtr;

namespace {

// Families ("sid" item 0).
constexpr int kFamilyTime = 0;
constexpr int kFamilyPositionLoss = 2;
constexpr int kFamilyEquity = 3;
constexpr int kFamilyDailyFixed = 4;
constexpr int kFamilySysTrace = 5;
constexpr int kFamilyAbsEquity = 7;
constexpr int kFamilyTraceProfit = 9;
constexpr int kFamilyEntryLimit = 10;

// Default actions.
constexpr int kActionTime = 17;
constexpr int kActionClose = 9;
constexpr int kActionPositionClose = 13;
constexpr int kActionTraceProfit = 16;

// "params" of the system trailing and single-position kinds: [kind group, kind, values].
constexpr int kSysTraceGroup = 1;
constexpr int kSysTraceWin = 5;
constexpr int kSysTraceLoss = 6;
constexpr int kPositionLossGroup = 2;
constexpr int kPositionLossKind = 7;

Json::Value Marker(const char* key, const char* value) {
    return ArrayOf(ArrayOf(key, value));
}

// The two event rules of the system trailing and single-position kinds.
void WriteEventRules(const Json::Value& q, int action, Json::Value& rules) {
    rules = Json::Value(Json::arrayValue);
    rules.append(MakeRule({.enable = 1,
                           .compA = 1,
                           .compB = 0,
                           .compParams = Marker("event", "open_pos"),
                           .params = q,
                           .action = action}));
    rules.append(MakeRule({.enable = 1,
                           .compA = 1,
                           .compB = 0,
                           .compParams = Marker("expand", "position"),
                           .params = q,
                           .action = action,
                           .trigger = 2,
                           .seqNo = 2}));
}

// The "params" of the two event rules when they are sound: two rules, equal "params", the
// markers in place, and [group, kind, values] with an integer group and kind. Null otherwise.
const Json::Value* EventParams(const Json::Value& rules, int group) {
    if (!IsArrayOf(rules, 2)) {
        return nullptr;
    }
    const Json::Value& first = RuleAt(rules, 0);
    const Json::Value& second = RuleAt(rules, 1);
    const Json::Value& params = Get(first, "params");
    if (params != Get(second, "params") ||
        Get(first, "comp_params") != Marker("event", "open_pos") ||
        Get(second, "comp_params") != Marker("expand", "position") || !IsArrayOf(params, 3) ||
        JsonRead::Int64(JsonRead::At(params, 0), -1) != group ||
        !JsonRead::IsInteger(JsonRead::At(params, 1))) {
        return nullptr;
    }
    return &params;
}

}  // namespace

EEncodeStrategy WriteTime(SStrategyInfo& info,
                          const qvEngine::TimeStrategyParam& p,
                          EncodeTarget t) {
    const int on = p.Seconds >= qvEngine::ExchangeTimeOfDay() ? 1 : 0;
    info.Action = ResolvedAction(info, kActionTime);
    t.descriptor =
        MakeDescriptor(info, kAdminDefined, "time", ArrayOf(kFamilyTime, Json::UInt(p.Seconds)));
    t.rules = Json::Value(Json::arrayValue);
    t.rules.append(MakeRule({.enable = on,
                             .compA = Name("time"),
                             .compB = Json::UInt(p.Seconds),
                             .params = ActionParams(info),
                             .action = info.Action,
                             .logPoint = 1,
                             .trigger = 1,
                             .seqNo = 2}));
    // The server compares the unsigned difference: below 60 seconds it wraps modulo 2^32.
    t.rules.append(MakeRule({.enable = 1 - on,
                             .compA = Json::UInt(p.Seconds - 60u),
                             .compB = Name("time"),
                             .action = 0,
                             .trigger = 1,
                             .seqNo = 1}));
    return EEncodeStrategy::kOk;
}

EEncodeStrategy WriteEquity(SStrategyInfo& info, double loseRate, EncodeTarget t) {
    const bool daily = info.Type == qvEngine::ST_DAILY_FIXED_EQUITY;
    const char* rate = daily ? "daily_fixed_equity_lose_rate" : "equity_lose_rate";
    info.Action = ResolvedAction(info, kActionClose);
    t.descriptor = MakeDescriptor(info, kAdminDefined, daily ? "daily_fixed_equity" : "equity",
                                  ArrayOf(daily ? kFamilyDailyFixed : kFamilyEquity));
    t.rules = Json::Value(Json::arrayValue);
    t.rules.append(MakeRule({.enable = 1,
                             .compA = rate,
                             .compB = loseRate,
                             .params = ActionParams(info),
                             .action = info.Action,
                             .logPoint = 1,
                             .trigger = 1,
                             .seqNo = 2}));
    t.rules.append(MakeRule({.enable = 0,
                             .compA = loseRate * 0.5,
                             .compB = rate,
                             .action = 0,
                             .trigger = 1,
                             .seqNo = 1}));
    return EEncodeStrategy::kOk;
}

EEncodeStrategy WriteAbsEquity(SStrategyInfo& info,
                               const qvEngine::AbsEquityParam& p,
                               EncodeTarget t) {
    info.Action = ResolvedAction(info, kActionClose);
    t.descriptor = MakeDescriptor(info, kAdminDefined, "abs_equity", ArrayOf(kFamilyAbsEquity));
    t.rules = Json::Value(Json::arrayValue);
    t.rules.append(MakeRule({.enable = 1,
                             .compA = Name("position_count"),
                             .compB = 1,
                             .action = 0,
                             .logPoint = 0,
                             .trigger = 1,
                             .seqNo = 2}));
    t.rules.append(MakeRule({.enable = 0,
                             .compA = Json::Int64(p.MinFunds),
                             .compB = Name("equity"),
                             .params = ActionParams(info),
                             .action = info.Action,
                             .logPoint = 1,
                             .trigger = 1,
                             .seqNo = 3}));
    t.rules.append(MakeRule({.enable = 0,
                             .compA = 0,
                             .compB = Name("position_count"),
                             .action = 0,
                             .logPoint = 0,
                             .trigger = 1,
                             .seqNo = 1}));
    return EEncodeStrategy::kOk;
}

EEncodeStrategy WriteSysTrace(SStrategyInfo& info,
                              const qvEngine::SysTraceParam& p,
                              EncodeTarget t) {
    const bool win = info.Type == qvEngine::ST_SYS_TRACE_STOP_WIN;
    info.Action = ResolvedAction(info, kActionPositionClose);
    t.descriptor = MakeDescriptor(info, kAdminDefined, win ? "trace_stop_win" : "trace_stop_loss",
                                  ArrayOf(kFamilySysTrace));
    const Json::Value q = ArrayOf(kSysTraceGroup, win ? kSysTraceWin : kSysTraceLoss,
                                  ArrayOf(Json::Int64(win ? AbsSaturated(p.StartPoint) : 0),
                                          Json::Int64(AbsSaturated(p.PullbackPoint))));
    WriteEventRules(q, info.Action, t.rules);
    return EEncodeStrategy::kOk;
}

EEncodeStrategy WriteAdminLose(SStrategyInfo& info,
                               const qvEngine::AdminLoseParam& p,
                               EncodeTarget t) {
    // Both rules carry the close action whatever the record says.
    if (info.Action == -1) {
        info.Action = kActionPositionClose;
    }
    t.descriptor =
        MakeDescriptor(info, kAdminDefined, "position_stop_loss", ArrayOf(kFamilyPositionLoss));
    const Json::Value q =
        ArrayOf(kPositionLossGroup, kPositionLossKind, Json::Int64(AbsSaturated(p.LoseLimit)));
    WriteEventRules(q, kActionPositionClose, t.rules);
    return EEncodeStrategy::kOk;
}

EEncodeStrategy WriteTraceProfit(SStrategyInfo& info,
                                 const qvEngine::TraceprofitParam& p,
                                 EncodeTarget t) {
    t.descriptor =
        MakeDescriptor(info, kAdminDefined, "trace_net_profit", ArrayOf(kFamilyTraceProfit), false);
    t.rules = Json::Value(Json::arrayValue);
    t.rules.append(MakeRule({.enable = 1,
                             .compA = Name("current_net_profit"),
                             .compB = Json::Int64(p.StartProfit),
                             .action = 18,
                             .logPoint = 0,
                             .trigger = 1,
                             .seqNo = 2}));
    t.rules.append(MakeRule({.enable = 0,
                             .compA = ArrayOf("max_net_profit", "-", "current_net_profit"),
                             .compB = Json::Int64(p.PullbackProfit),
                             .params = ActionParams(info),
                             .action = ResolvedAction(info, kActionTraceProfit),
                             .logPoint = 1,
                             .trigger = 1,
                             .seqNo = 6}));
    t.rules.append(MakeRule({.enable = 1,
                             .compA = Name("time"),
                             .compB = Json::UInt(p.Seconds),
                             .action = 19,
                             .logPoint = 0,
                             .trigger = 4,
                             .seqNo = ArrayOf(1, 4, 5)}));
    t.rules.append(MakeRule({.enable = 0,
                             .compA = Json::UInt(p.Seconds - 1u),
                             .compB = Name("time"),
                             .action = 0,
                             .logPoint = 0,
                             .trigger = 1,
                             .seqNo = 3}));
    t.rules.append(MakeRule({.enable = 0,
                             .compA = 1,
                             .compB = 0,
                             .action = 0,
                             .logPoint = 0,
                             .trigger = 2,
                             .seqNo = 2}));
    t.rules.append(
        MakeRule({.enable = 0, .compA = 1, .compB = 0, .action = 19, .logPoint = 0, .trigger = 3}));
    return EEncodeStrategy::kOk;
}

EEncodeStrategy WriteEntryLimit(SStrategyInfo& info,
                                const qvEngine::EntryLimtParam& p,
                                EncodeTarget t) {
    t.descriptor =
        MakeDescriptor(info, kUserDefined, "entry_limit", ArrayOf(kFamilyEntryLimit), false);
    t.rules = Json::Value(Json::arrayValue);
    t.rules.append(MakeRule({.enable = 1,
                             .compA = Name("entry_volume"),
                             .compB = Json::UInt(p.Count),
                             .params = ActionParams(info),
                             .action = ResolvedAction(info, kActionClose),
                             .logPoint = 1,
                             .trigger = 1,
                             .seqNo = 2}));
    t.rules.append(MakeRule({.enable = 0,
                             .compA = 1,
                             .compB = Name("entry_volume"),
                             .action = 0,
                             .logPoint = 1,
                             .trigger = 3,
                             .seqNo = 1}));
    return EEncodeStrategy::kOk;
}

void ReadTime(const Json::Value& descriptor, const Json::Value& rules, SStrategyInfo& info) {
    info.Type = qvEngine::ST_TIME;
    const Json::Value& sid = Get(descriptor, "sid");
    if (!(IsArrayOf(sid, 2) || IsArrayOf(sid, 3)) || !JsonRead::IsInteger(JsonRead::At(sid, 0)) ||
        JsonRead::Int64(JsonRead::At(sid, 0), -1) != kFamilyTime ||
        !JsonRead::IsInteger(JsonRead::At(sid, 1))) {
        return;
    }
    if (sid.size() == 3 && !IsText(JsonRead::At(sid, 2), "if") &&
        !IsText(JsonRead::At(sid, 2), "cf")) {
        return;
    }
    for (Json::ArrayIndex i = 0; i < 2; ++i) {
        const Json::Value& a = Get(RuleAt(rules, i), "comp_a");
        const Json::Value& b = Get(RuleAt(rules, i), "comp_b");
        if ((a.isString() && (!IsText(a, "time") || !JsonRead::IsInteger(b))) ||
            (b.isString() && (!IsText(b, "time") || !JsonRead::IsInteger(a)))) {
            return;
        }
    }
    const Json::Value& acting = RuleAt(rules, 0);
    const Json::Value& params = Get(acting, "params");
    if (!params.isArray() || params.size() > 1 ||
        (params.size() == 1 && !JsonRead::IsInteger(JsonRead::At(params, 0)))) {
        return;
    }
    RefPtr<qvEngine::TimeStrategyParam> param = new qvEngine::TimeStrategyParam;
    param->Seconds = JsonRead::UInt(JsonRead::At(sid, 1), 0);
    info.ActionParam = ActionParamOf(acting);
    info.Action = ActionOf(acting);
    info.Param = param;
}

void ReadEquity(int type, const Json::Value& rules, SStrategyInfo& info) {
    info.Type = type;
    const Json::Value& acting = RuleAt(rules, 0);
    const double rate = JsonRead::Double(Get(acting, "comp_b"), 0.0);
    if (type == qvEngine::ST_DAILY_FIXED_EQUITY) {
        RefPtr<qvEngine::EquityLoseParam> param = new qvEngine::EquityLoseParam;
        param->LoseRate = rate;
        info.Param = param;
    } else {
        RefPtr<qvEngine::EquityTotalParam> param = new qvEngine::EquityTotalParam;
        param->LoseRate = rate;
        info.Param = param;
    }
    info.Action = ActionOf(acting);
    info.ActionParam = ActionParamOf(acting);
}

void ReadAbsEquity(const Json::Value& rules, SStrategyInfo& info) {
    info.Type = qvEngine::ST_ABS_EQUITY;
    const Json::Value& acting = RuleAt(rules, 1);
    if (!IsArrayOf(rules, 3) || !JsonRead::IsInteger(Get(acting, "comp_a")) ||
        !IsText(Get(acting, "comp_b"), "equity") || !JsonRead::IsInteger(Get(acting, "action"))) {
        return;
    }
    RefPtr<qvEngine::AbsEquityParam> param = new qvEngine::AbsEquityParam;
    param->MinFunds = JsonRead::Int64(Get(acting, "comp_a"), 0);
    info.Action = ActionOf(acting);
    info.ActionParam = ActionParamOf(acting);
    info.Param = param;
}

void ReadSysTrace(const Json::Value& rules, SStrategyInfo& info) {
    info.Type = qvEngine::ST_SYS_TRACE_STOP_WIN;
    const Json::Value* params = EventParams(rules, kSysTraceGroup);
    if (params == nullptr) {
        return;
    }
    const int64_t kind = JsonRead::Int64(JsonRead::At(*params, 1), 0);
    const Json::Value& values = JsonRead::At(*params, 2);
    if ((kind != kSysTraceWin && kind != kSysTraceLoss) || !values.isArray() ||
        !JsonRead::IsInteger(JsonRead::At(values, 0)) ||
        !JsonRead::IsInteger(JsonRead::At(values, 1))) {
        return;
    }
    RefPtr<qvEngine::SysTraceParam> param = new qvEngine::SysTraceParam;
    param->StartPoint = JsonRead::Int64(JsonRead::At(values, 0), 0);
    param->PullbackPoint = JsonRead::Int64(JsonRead::At(values, 1), 0);
    info.Action = ActionOf(RuleAt(rules, 0));
    info.Type =
        kind == kSysTraceLoss ? qvEngine::ST_SYS_TRACE_STOP_LOSS : qvEngine::ST_SYS_TRACE_STOP_WIN;
    info.Param = param;
}

void ReadTraceProfit(const Json::Value& rules, SStrategyInfo& info) {
    info.Type = qvEngine::ST_TRACE_NET_PROFIT;
    const Json::Value& pullback = RuleAt(rules, 1);
    RefPtr<qvEngine::TraceprofitParam> param = new qvEngine::TraceprofitParam;
    param->StartProfit = NumberAs<int64_t>(Get(RuleAt(rules, 0), "comp_b"));
    param->PullbackProfit = NumberAs<int64_t>(Get(pullback, "comp_b"));
    param->Seconds = NumberAs<uint32_t>(Get(RuleAt(rules, 2), "comp_b"));
    info.Action = ActionOf(pullback);
    info.ActionParam = ActionParamOf(pullback);
    info.Param = param;
}

void ReadEntryLimit(const Json::Value& rules, SStrategyInfo& info) {
    info.Type = qvEngine::ST_ENTRY_LIMIT;
    const Json::Value& acting = RuleAt(rules, 0);
    RefPtr<qvEngine::EntryLimtParam> param = new qvEngine::EntryLimtParam;
    param->Count = NumberAs<uint32_t>(Get(acting, "comp_b"));
    info.Action = ActionOf(acting);
    info.ActionParam = ActionParamOf(acting);
    info.Param = param;
}

void ReadMaintainMargin(const Json::Value& rules, SStrategyInfo& info) {
    info.Type = qvEngine::ST_MAINTAIN_MARGIN;
    info.ActionParam = -1;
    info.Editable = 0;
    const Json::Value& first = RuleAt(rules, 0);
    const Json::Value& threshold = Get(first, "comp_b");
    int action = 0;
    if (!threshold.isString() || !JsonRead::TryInt(Get(first, "action"), &action)) {
        return;
    }
    RefPtr<qvEngine::MntnMarginParam> param = new qvEngine::MntnMarginParam;
    param->Threshold = JsonRead::String(threshold);
    info.Action = action;
    info.Param = param;
}

void ReadAdminLose(const Json::Value& rules, SStrategyInfo& info) {
    info.Type = qvEngine::ST_POSITION_STOP_LOSS;
    const Json::Value* params = EventParams(rules, kPositionLossGroup);
    if (params == nullptr || JsonRead::Int64(JsonRead::At(*params, 1), 0) != kPositionLossKind ||
        !JsonRead::IsInteger(JsonRead::At(*params, 2))) {
        return;
    }
    RefPtr<qvEngine::AdminLoseParam> param = new qvEngine::AdminLoseParam;
    param->LoseLimit = JsonRead::Int64(JsonRead::At(*params, 2), 0);
    info.Param = param;
}

}  // namespace qvstrategy
