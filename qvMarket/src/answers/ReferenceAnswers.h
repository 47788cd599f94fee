// Readers of the market servers' reference answers: instruments, varieties, exchange time zones,
// trading days, trading signals, server addresses and the market log-in. They only read JSON and
// build records; the commands hand the records on and the node stores them.
//
// Answers are [code, identifier, [status, data...]] with status 10000 for success; on any other
// status the reason is the text in element [2][1].
#pragma once

#include <json/value.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "qvEngine/ServerList.h"
#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/session/TradingTimes.h"

namespace market {

inline constexpr int kStatusSuccess = 10000;
inline constexpr int kStatusFailure = 10001;

// The status and reason of an answer [code, identifier, [status, reason or data...]]. A missing or
// non-integer status counts as 0 (no success).
struct SAnswerStatus {
    int Status = 0;
    std::string Reason;  // element [2][1] when it is a text
    bool Ok() const { return Status == kStatusSuccess; }
};
// at: the element holding [status, ...]; 1 for answers that carry no code ([identifier, [...]]).
SAnswerStatus ReadStatus(const Json::Value& answer, Json::ArrayIndex at = 2);
// Element [at][1]: the data of a successful answer.
const Json::Value& AnswerData(const Json::Value& answer, Json::ArrayIndex at = 2);

// "SHFE" 1, "DCE" 2, "CFFEX" 3, "CZCE" 4, "VMARKET" 5, any other text 6 (exact match).
int ExchangeNumber(const std::string& exchangeId);
// A..Z lowered, every other byte kept.
std::string LowerAscii(std::string text);

qvEngine::RefPtr<SInstrument> ReadInstrument(const Json::Value& object);
qvEngine::RefPtr<SVariety> ReadVariety(const Json::Value& object);
// The instruments of an array, keyed by code; a code already present keeps its first instrument.
// An instrument whose code is not usable (UntrustedText.h) is left out and its code goes to
// rejected. false (out untouched) when list is no array.
bool ReadInstruments(const Json::Value& list,
                     InstrumentMap& out,
                     std::vector<std::string>* rejected = nullptr);
// Varieties keyed by code; a later one replaces an earlier one. false when list is no array.
bool ReadVarieties(const Json::Value& list, VarietyMap& out);

// Offset of a time-zone text as UTC minus local time, in seconds: "GMT" 0, "GMT+8" -28800,
// "GMT-0530" 19800; any other text 0. Offsets are clamped to the zones that exist: at most 14 hours
// east (-50400) and 12 hours west (43200).
int ParseTimeZone(const std::string& text);

struct SZoneItem {
    std::string Id;
    std::string TimeZone;
    std::string Name;
    int CalendarId = 0;
};
bool ReadZones(const Json::Value& list, std::vector<SZoneItem>& out);
// instrument_id -> trading_day (seconds since 1970); unusable codes go to rejected.
bool ReadTradingDays(const Json::Value& list,
                     std::map<std::string, int64_t>& out,
                     std::vector<std::string>* rejected = nullptr);
// [variety, [[time, kind], ...]] elements -> variety -> signals in list order.
bool ReadTradingSignals(const Json::Value& list,
                        std::map<std::string, std::vector<qvEngine::SSigTime>>& out);

// The server lists of a passed market log-in: the last element of [2] is [market servers,
// download server], the market servers one text or an array of texts. Addresses that are not
// "a.b.c.d:port" go to rejected.
void ReadMarketServers(const Json::Value& answer,
                       std::set<SServerAddr>& market,
                       std::set<SServerAddr>& download,
                       std::vector<std::string>& rejected);

// The trading-day push: element [1] is [7036, [[codes...], time]]; unusable codes go to rejected.
// false for another push.
bool ReadTradeDatePush(const Json::Value& push,
                       std::set<std::string>& codes,
                       uint32_t& time,
                       std::vector<std::string>* rejected = nullptr);

}  // namespace market
