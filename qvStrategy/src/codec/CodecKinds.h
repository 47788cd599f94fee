// The writers and readers of each kind, called by EncodeStrategy and DecodeStrategy.
//
// A writer fills the descriptor and the rules of its kind and may resolve the record's action; it
// refuses (anything but kOk, with the text in why) what the wire cannot carry. A reader has a
// fresh record without Param and sets Type, then Param when its checks pass.
#pragma once

#include <json/value.h>

#include <string>

#include "qvStrategy/StrategyCodec.h"

namespace qvstrategy {

using qvEngine::EEncodeStrategy;
using qvEngine::SStrategyInfo;

// What a writer writes into.
struct EncodeTarget {
    Json::Value& descriptor;
    Json::Value& rules;
    std::string& why;
};

// Kinds not tied to a position.
EEncodeStrategy WriteTime(SStrategyInfo& info,
                          const qvEngine::TimeStrategyParam& p,
                          EncodeTarget t);
EEncodeStrategy WriteEquity(SStrategyInfo& info, double loseRate, EncodeTarget t);
EEncodeStrategy WriteAbsEquity(SStrategyInfo& info,
                               const qvEngine::AbsEquityParam& p,
                               EncodeTarget t);
EEncodeStrategy WriteSysTrace(SStrategyInfo& info,
                              const qvEngine::SysTraceParam& p,
                              EncodeTarget t);
EEncodeStrategy WriteAdminLose(SStrategyInfo& info,
                               const qvEngine::AdminLoseParam& p,
                               EncodeTarget t);
EEncodeStrategy WriteTraceProfit(SStrategyInfo& info,
                                 const qvEngine::TraceprofitParam& p,
                                 EncodeTarget t);
EEncodeStrategy WriteEntryLimit(SStrategyInfo& info,
                                const qvEngine::EntryLimtParam& p,
                                EncodeTarget t);

void ReadTime(const Json::Value& descriptor, const Json::Value& rules, SStrategyInfo& info);
// Families 4 (daily fixed) and 3 (total equity).
void ReadEquity(int type, const Json::Value& rules, SStrategyInfo& info);
void ReadAbsEquity(const Json::Value& rules, SStrategyInfo& info);
void ReadSysTrace(const Json::Value& rules, SStrategyInfo& info);
void ReadAdminLose(const Json::Value& rules, SStrategyInfo& info);
void ReadTraceProfit(const Json::Value& rules, SStrategyInfo& info);
void ReadEntryLimit(const Json::Value& rules, SStrategyInfo& info);
void ReadMaintainMargin(const Json::Value& rules, SStrategyInfo& info);

// Kinds tied to a position (3, 4, 7, 8) and the conditional order (13).
EEncodeStrategy WriteWinLose(SStrategyInfo& info, qvEngine::WinLoseParam& p, EncodeTarget t);
EEncodeStrategy WriteTraceStop(SStrategyInfo& info, const qvEngine::TraceParam& p, EncodeTarget t);
EEncodeStrategy WritePrefill(SStrategyInfo& info, const qvEngine::PrefillParam& p, EncodeTarget t);

void ReadPrefill(const Json::Value& descriptor, const Json::Value& rules, SStrategyInfo& info);

}  // namespace qvstrategy
