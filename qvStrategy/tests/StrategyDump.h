// Every field of a strategy record and of its parameter record, legs included, as one text: two
// records are equal when their dumps are.
#pragma once

#include <sstream>
#include <string>

#include "qvStrategy/StrategyInfo.h"

namespace strategy_test {

inline void DumpPrice(std::ostream& out, const qvEngine::SExePrice& price) {
    out << "price(" << price.Kind << "," << price.Value << ")";
}

inline void DumpPos(std::ostream& out, const qvEngine::SPos& pos) {
    out << "pos(" << pos.InstrumentId << "," << pos.Direction << "," << pos.Yesterday << ","
        << pos.Aim << ")";
}

inline void DumpLeg(std::ostream& out, const char* name, const WinlossStrategy* leg) {
    out << name << "(";
    if (leg != nullptr) {
        out << leg->Type << "," << leg->Mode << "," << leg->Value << ",";
        DumpPrice(out, leg->PriceSource);
        out << "," << leg->Triggered << "," << leg->PeakPrice << "," << leg->PeakTime << ","
            << leg->PeakState;
    }
    out << ")";
}

inline std::string Dump(const qvEngine::StrategyParam* param) {
    using namespace qvEngine;
    std::ostringstream out;
    out.precision(17);
    if (param == nullptr) {
        return "null";
    }
    if (auto* p = dynamic_cast<const TimeStrategyParam*>(param)) {
        out << "time " << p->Seconds;
    } else if (auto* p = dynamic_cast<const EquityLoseParam*>(param)) {
        out << "daily " << p->LoseRate;
    } else if (auto* p = dynamic_cast<const EquityTotalParam*>(param)) {
        out << "equity " << p->LoseRate;
    } else if (auto* p = dynamic_cast<const AbsEquityParam*>(param)) {
        out << "abs " << p->MinFunds;
    } else if (auto* p = dynamic_cast<const SysTraceParam*>(param)) {
        out << "systrace " << p->StartPoint << " " << p->PullbackPoint;
    } else if (auto* p = dynamic_cast<const AdminLoseParam*>(param)) {
        out << "adminlose " << p->LoseLimit;
    } else if (auto* p = dynamic_cast<const WinLoseParam*>(param)) {
        out << "winlose ";
        DumpPos(out, p->Pos);
        out << " " << p->LocalId << " " << p->Mode << " " << p->Value << " " << p->Percent << " ";
        DumpPrice(out, p->ExePrice);
    } else if (auto* p = dynamic_cast<const TraceParam*>(param)) {
        out << "trace ";
        DumpPos(out, p->Pos);
        out << " " << p->LocalId << " " << p->StartPoint << " " << p->PullbackPoint << " ";
        DumpPrice(out, p->ExePrice);
        out << " " << p->PullbackEnabled << " " << p->PeakPrice << " " << p->PeakInfo << " "
            << p->MarketState;
    } else if (auto* p = dynamic_cast<const WithposParam*>(param)) {
        out << "withpos ";
        DumpPos(out, p->Pos);
        out << " " << p->LocalId;
    } else if (auto* p = dynamic_cast<const PrefillParam*>(param)) {
        out << "prefill " << p->LocalId << " " << p->TriggerKind << " " << p->ExecutedAt << " "
            << p->TriggerArg << " " << p->Compare << " " << p->TriggerPrice << " "
            << p->InstrumentId << " " << p->OffsetFlag << " " << p->IsSell << " " << p->HedgeFlag
            << " " << p->PosType << " " << p->Volume << " ";
        DumpPrice(out, p->Price);
        DumpLeg(out, " win", p->TakeProfitLeg.get());
        DumpLeg(out, " loss", p->StopLossLeg.get());
    } else if (auto* p = dynamic_cast<const TraceprofitParam*>(param)) {
        out << "traceprofit " << p->StartProfit << " " << p->PullbackProfit << " " << p->Seconds;
    } else if (auto* p = dynamic_cast<const EntryLimtParam*>(param)) {
        out << "entry " << p->Count;
    } else if (auto* p = dynamic_cast<const MntnMarginParam*>(param)) {
        out << "margin " << p->Threshold;
    } else {
        out << "base";
    }
    return out.str();
}

inline std::string Dump(const qvEngine::SStrategyInfo& info) {
    std::ostringstream out;
    out << "uid " << info.Uid << " sid " << info.Sid << " type " << info.Type << " action "
        << info.Action << " param " << info.ActionParam << " usr " << info.UsrDef << " flags "
        << info.Enable << info.Visible << info.Editable << info.Deleting << " | "
        << Dump(info.Param.get());
    return out.str();
}

}  // namespace strategy_test
