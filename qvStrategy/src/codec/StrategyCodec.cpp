// The dispatch of the codec: kinds to writers, families and keywords to readers.
#include "qvStrategy/StrategyCodec.h"

#include "codec/CodecKinds.h"
#include "codec/RuleKit.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/nodes/qvTime.h"
#include "qvEngine/qvCore.h"
#include "qvTime/GmtTime.h"
#include "qvTime/TimeWrap.h"

namespace qvEngine {

using namespace qvstrategy;

namespace {

// The kind's parameter record, or null when Param is missing or of another class.
template <typename Record>
Record* ParamAs(const SStrategyInfo& info) {
    return dynamic_cast<Record*>(info.Param.get());
}

EEncodeStrategy Refuse(EEncodeStrategy result, std::string text, std::string& why) {
    why = std::move(text);
    return result;
}

EEncodeStrategy NoWriter(EStrategyRequest request, std::string& why) {
    return Refuse(EEncodeStrategy::kNoWriter,
                  request == EStrategyRequest::kCreate ? "无法创建该类策略" : "无法修改该类策略",
                  why);
}

// Calls write with the kind's record, or refuses when Param is not one.
template <typename Record, typename Write>
EEncodeStrategy WithParam(SStrategyInfo& info, std::string& why, Write write) {
    Record* param = ParamAs<Record>(info);
    if (param == nullptr) {
        return Refuse(EEncodeStrategy::kNoParam, "策略参数缺失", why);
    }
    return write(*param);
}

}  // namespace

EEncodeStrategy EncodeStrategy(EStrategyRequest request,
                               SStrategyInfo& info,
                               Json::Value& descriptor,
                               Json::Value& rules,
                               std::string& why) {
    const EncodeTarget target{descriptor, rules, why};
    switch (info.Type) {
        case ST_TIME:
            return WithParam<TimeStrategyParam>(
                info, why, [&](TimeStrategyParam& p) { return WriteTime(info, p, target); });
        case ST_STOP_WIN:
        case ST_STOP_LOSS:
            return WithParam<WinLoseParam>(
                info, why, [&](WinLoseParam& p) { return WriteWinLose(info, p, target); });
        case ST_DAILY_FIXED_EQUITY:
            return WithParam<EquityLoseParam>(info, why, [&](EquityLoseParam& p) {
                return WriteEquity(info, p.LoseRate, target);
            });
        case ST_EQUITY:
            return WithParam<EquityTotalParam>(info, why, [&](EquityTotalParam& p) {
                return WriteEquity(info, p.LoseRate, target);
            });
        case ST_TRACE_STOP_WIN:
        case ST_TRACE_STOP_LOSS:
            return WithParam<TraceParam>(
                info, why, [&](TraceParam& p) { return WriteTraceStop(info, p, target); });
        case ST_POSITION_STOP_LOSS:
            return WithParam<AdminLoseParam>(
                info, why, [&](AdminLoseParam& p) { return WriteAdminLose(info, p, target); });
        case ST_SYS_TRACE_STOP_WIN:
        case ST_SYS_TRACE_STOP_LOSS:
            return WithParam<SysTraceParam>(
                info, why, [&](SysTraceParam& p) { return WriteSysTrace(info, p, target); });
        case ST_ABS_EQUITY:
            return WithParam<AbsEquityParam>(
                info, why, [&](AbsEquityParam& p) { return WriteAbsEquity(info, p, target); });
        case ST_UNDERGROUND_ORDER:
            return WithParam<PrefillParam>(
                info, why, [&](PrefillParam& p) { return WritePrefill(info, p, target); });
        case ST_TRACE_NET_PROFIT:
            // The server takes no modify of the net-profit trailing kind.
            if (request == EStrategyRequest::kModify) {
                return NoWriter(request, why);
            }
            return WithParam<TraceprofitParam>(
                info, why, [&](TraceprofitParam& p) { return WriteTraceProfit(info, p, target); });
        case ST_ENTRY_LIMIT:
            return WithParam<EntryLimtParam>(
                info, why, [&](EntryLimtParam& p) { return WriteEntryLimit(info, p, target); });
        default:
            // The maintenance margin is read only; other values are no kind.
            return NoWriter(request, why);
    }
}

void DecodeStrategy(const Json::Value& descriptor, const Json::Value& rules, SStrategyInfo& info) {
    info.Param.reset();
    const Json::Value& family = JsonRead::At(Get(descriptor, "sid"), 0);
    const Json::Value& sname = Get(descriptor, "sname");
    int64_t number = -1;
    if (!JsonRead::TryInt64(family, &number)) {
        return;
    }
    switch (number) {
        case 0:
            ReadTime(descriptor, rules, info);
            break;
        case 1:
            if (IsText(sname, "stop_win")) {
                ReadStopWin(descriptor, rules, info);
            } else if (IsText(sname, "trace_stop_win") || IsText(sname, "trace_stop_loss")) {
                ReadTrace(descriptor, rules, info);
            }
            break;
        case 2:
            if (IsText(sname, "position_stop_loss")) {
                ReadPositionStopLoss(descriptor, rules, info);
            } else if (IsText(sname, "stop_loss")) {
                ReadStopLoss(descriptor, rules, info);
            }
            break;
        case 3:
            ReadEquity(ST_EQUITY, rules, info);
            break;
        case 4:
            ReadEquity(ST_DAILY_FIXED_EQUITY, rules, info);
            break;
        case 5:
            ReadSysTrace(rules, info);
            break;
        case 7:
            ReadAbsEquity(rules, info);
            break;
        case 8:
            ReadPrefill(descriptor, rules, info);
            break;
        case 9:
            ReadTraceProfit(rules, info);
            break;
        case 10:
            ReadEntryLimit(rules, info);
            break;
        case 11:
            ReadMaintainMargin(rules, info);
            break;
        default:
            break;
    }
}

void DecodeStrategyItem(const Json::Value& item, SStrategyInfo& info) {
    const Json::Value& descriptor = JsonRead::At(item, 1);
    const auto isOne = [&descriptor](const char* key) {
        return NumberAs<int64_t>(Get(descriptor, key)) == 1 ? 1 : 0;
    };
    info.Sid = JsonRead::Int(JsonRead::At(item, 0), -1);
    info.Uid = NumberAs<int>(Get(descriptor, "uid"));
    info.Type = -1;
    info.Enable = isOne("enable");
    info.Visible = isOne("visible");
    info.Editable = isOne("editable");
    info.UsrDef = isOne("usr_def");
    DecodeStrategy(descriptor, JsonRead::At(item, 2), info);
}

void ReadPositionStopLoss(const Json::Value&, const Json::Value& rules, SStrategyInfo& info) {
    info.Param.reset();
    ReadAdminLose(rules, info);
}

uint32_t ExchangeTimeOfDay() {
    qvTime* clock = qvGetNode<qvTime>(NODE_TIME);
    const int64_t now =
        clock != nullptr ? clock->GetServerTime() : TimeWrap::GetTickCount().GetTime();
    const GmtTime exchange(TimeWrap::Beijin2Gmt(now));
    if (exchange.GetHour() < 0) {
        return 0;
    }
    return static_cast<uint32_t>(exchange.GetHour() * 3600 + exchange.GetMinute() * 60 +
                                 exchange.GetSecond());
}

}  // namespace qvEngine
