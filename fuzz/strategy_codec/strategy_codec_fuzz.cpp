// Feeds arbitrary JSON to the strategy rule codec as a query answer's item [sid, descriptor,
// rules], to the position readers directly, and writes back whatever was read. Whatever comes in,
// nothing throws or reads out of bounds, a reader never leaves a parameter record of another kind
// (or the one the record held before) attached, and a record that was read encodes without harm.
//
// The rule keywords are in strategy_codec.dict; run from the repository's root with
//   build-fuzz/bin/strategy_codec_fuzzer -dict=fuzz/strategy_codec/strategy_codec.dict
// followed by a scratch folder and fuzz/strategy_codec/corpus.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "qvEngine/json/JsonRead.h"
#include "qvEngine/json/JsonText.h"
#include "qvStrategy/StrategyCodec.h"

namespace {

using namespace qvEngine;

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

// Whether param is the record of the kind (a null param fits every kind: a failed check).
bool FitsKind(int type, const StrategyParam* param) {
    if (param == nullptr) {
        return true;
    }
    switch (type) {
        case ST_TIME:
            return dynamic_cast<const TimeStrategyParam*>(param) != nullptr;
        case ST_STOP_WIN:
        case ST_STOP_LOSS:
            return dynamic_cast<const WinLoseParam*>(param) != nullptr;
        case ST_DAILY_FIXED_EQUITY:
            return dynamic_cast<const EquityLoseParam*>(param) != nullptr;
        case ST_EQUITY:
            return dynamic_cast<const EquityTotalParam*>(param) != nullptr;
        case ST_TRACE_STOP_WIN:
        case ST_TRACE_STOP_LOSS:
            return dynamic_cast<const TraceParam*>(param) != nullptr;
        case ST_POSITION_STOP_LOSS:
            return dynamic_cast<const AdminLoseParam*>(param) != nullptr;
        case ST_SYS_TRACE_STOP_WIN:
        case ST_SYS_TRACE_STOP_LOSS:
            return dynamic_cast<const SysTraceParam*>(param) != nullptr;
        case ST_ABS_EQUITY:
            return dynamic_cast<const AbsEquityParam*>(param) != nullptr;
        case ST_UNDERGROUND_ORDER:
            return dynamic_cast<const PrefillParam*>(param) != nullptr;
        case ST_TRACE_NET_PROFIT:
            return dynamic_cast<const TraceprofitParam*>(param) != nullptr;
        case ST_ENTRY_LIMIT:
            return dynamic_cast<const EntryLimtParam*>(param) != nullptr;
        case ST_MAINTAIN_MARGIN:
            return dynamic_cast<const MntnMarginParam*>(param) != nullptr;
        default:
            return false;
    }
}

void EncodeBack(SStrategyInfo& info) {
    for (EStrategyRequest request : {EStrategyRequest::kCreate, EStrategyRequest::kModify}) {
        Json::Value descriptor;
        Json::Value rules;
        std::string why;
        const EEncodeStrategy result = EncodeStrategy(request, info, descriptor, rules, why);
        Check(result == EEncodeStrategy::kOk ? rules.isArray() && descriptor.isObject()
                                             : !why.empty());
        std::string text;
        JsonText::Write(rules, &text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Json::Value item;
    if (!JsonText::Parse(std::string_view(reinterpret_cast<const char*>(data), size), &item)) {
        return 0;
    }
    RefPtr<SStrategyInfo> info = new SStrategyInfo;
    // A record of another kind attached before: no reader may leave it in place.
    RefPtr<StrategyParam> stale = new MntnMarginParam;
    info->Param = stale;
    DecodeStrategyItem(item, *info);
    Check(info->Param != stale);
    Check(info->Type == -1 ? !info->Param : FitsKind(info->Type, info->Param.get()));
    EncodeBack(*info);

    const Json::Value& descriptor = JsonRead::At(item, 1);
    const Json::Value& rules = JsonRead::At(item, 2);
    for (const auto reader : {&ReadStopWin, &ReadStopLoss, &ReadTrace, &ReadPositionStopLoss}) {
        RefPtr<SStrategyInfo> direct = new SStrategyInfo;
        direct->Param = stale;
        reader(descriptor, rules, *direct);
        Check(direct->Param != stale && FitsKind(direct->Type, direct->Param.get()));
        EncodeBack(*direct);
    }
    WinLoseParam operands;
    ReadWinLoseOperands(JsonRead::At(rules, 0), operands);
    SPos pos;
    ReadPosition(JsonRead::Member(descriptor, "sid"), pos);
    return 0;
}
