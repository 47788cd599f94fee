// The strategy rule codec: a strategy record to the server's rule format and back.
//
// The server keeps each strategy as a descriptor object and an ordered array of rules, each rule a
// comparison of "comp_a" with "comp_b" that performs an "action" when it fires. The client never
// evaluates rules: it writes the rules of a kind for the create and modify requests and reads a
// query answer's rules back into the kind's parameter record. The descriptor's "sid" names the
// rule family (item 0); within families 1 and 2 the "sname" keyword picks the reader.
//
// Decoding reads every value through the tolerant readers: no shape of JSON throws, and a failed
// check leaves the record's Param null with the kind's Type set.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

#include "qvEngine/records/SPos.h"
#include "qvStrategy/StrategyInfo.h"

namespace qvEngine {

enum class EStrategyRequest { kCreate, kModify };

enum class EEncodeStrategy {
    kOk,
    kNoWriter,     // the kind has no writer for the request (16, 14 modified, unknown kinds)
    kNoParam,      // no parameter record of the kind
    kLegs,         // a conditional order's leg pair cannot share the one stop type
    kTrigger,      // a conditional order's trigger cannot be written
    kPriceSource,  // a price source of a kind the wire does not have
};

// Writes the descriptor and the rules of info for a create or modify request. Resolves the
// action where the kind says so (writes the kind's default action and, for some kinds, stores it
// in info.Action) and sets WinLoseParam/TraceParam actions and WinLoseParam's Mode as the rules
// need. On anything but kOk nothing is to be sent: descriptor and rules are unspecified and why
// holds the text for the user.
EEncodeStrategy EncodeStrategy(EStrategyRequest request,
                               SStrategyInfo& info,
                               Json::Value& descriptor,
                               Json::Value& rules,
                               std::string& why);

// Completes a record from a query answer's descriptor and rules. info is fresh: Sid, Uid,
// Enable, Visible, Editable and UsrDef already read, Type -1. Drops any Param first; the family
// and keyword pick the reader, which sets Type and, when its checks pass, Param (and Action,
// ActionParam where the kind carries them). An unknown family leaves Type -1.
void DecodeStrategy(const Json::Value& descriptor, const Json::Value& rules, SStrategyInfo& info);

// A query answer's item [sid, descriptor, rules] into a fresh info: the id, the descriptor's
// "uid", "enable", "visible", "editable" (1 when the member is 1) and "usr_def", then
// DecodeStrategy.
void DecodeStrategyItem(const Json::Value& item, SStrategyInfo& info);

// The readers of the position kinds, also called directly by the special-strategy query.
void ReadStopWin(const Json::Value& descriptor, const Json::Value& rules, SStrategyInfo& info);
void ReadStopLoss(const Json::Value& descriptor, const Json::Value& rules, SStrategyInfo& info);
void ReadTrace(const Json::Value& descriptor, const Json::Value& rules, SStrategyInfo& info);
void ReadPositionStopLoss(const Json::Value& descriptor,
                          const Json::Value& rules,
                          SStrategyInfo& info);

// Appends the four position items: instrument code, direction (1 long: any direction but
// TD_SELL), aim code (1 speculation, else 3), position type (1 yesterday, else 2).
void WritePosition(Json::Value& array, const SPos& pos);
// Reads items 1 to 4 of array into pos. Item 1 is the code or a market instrument id (turned into
// its code by the market node; empty when unknown). false when the array has fewer than five
// items, or item 1 is no string and none of items 1 to 4 is an integer; pos is then untouched.
bool ReadPosition(const Json::Value& array, SPos& pos);
// Mode, Value and Percent of a take-profit or stop-loss from its acting rule's operands.
void ReadWinLoseOperands(const Json::Value& rule, WinLoseParam& param);

// The time node's server time as seconds since midnight of the exchange day (UTC+8); the
// machine's clock when no time node is registered.
uint32_t ExchangeTimeOfDay();

}  // namespace qvEngine
