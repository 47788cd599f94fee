// Market data for the UI module: instrument facts and prices read from the market node on every
// call, and real-time quote subscriptions. A code the market node does not hold answers 0, -1 or
// an empty text. Every call runs on the main thread of the client program.
//
// Subscriptions: each caller is a requester with a number of its own choosing (the library uses
// the logged-in account's id + 4 for the instruments of its positions). The library sends what
// became wanted or unwanted overall once no change has come for a second. The UI module may also
// post MSG_MARKET_SUBSCRIBE (wParam the requester, lParam a NUL-terminated instrument id that
// stays valid until handled) and MSG_MARKET_UNSUBSCRIBE (wParam the requester).
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "TradeKit/records/Export.h"

namespace tradeKit {

// Asked under the lower-case code first, then under the code as given (the market node keeps
// the servers' spelling). Price tick (low 32 bits), contract multiplier, local currency (-1).
TRADEKIT_EXPORT int GetInstrument_MinPriceUnit(const std::string& id);
TRADEKIT_EXPORT int GetInstrument_ExchangeUnit(const std::string& id);
TRADEKIT_EXPORT int GetInstrument_Currency(const std::string& id);
// Inserts the non-empty variety of each id into out (which is not emptied first).
TRADEKIT_EXPORT void GetInstrument_Variety(const std::set<std::string>& ids,
                                           std::set<std::string>& out);
TRADEKIT_EXPORT std::string GetCurrency_LocalName(int currency);
// 1 when the instrument exists and is trading / exists; else 0 (either case, as above).
TRADEKIT_EXPORT int IsTradingInstrument(const std::string& id);
TRADEKIT_EXPORT int IsInstrument(const std::string& id);

// Prices in the instrument's fixed-point units; 0 without market data.
TRADEKIT_EXPORT int64_t GetLastPrice(const std::string& id);
TRADEKIT_EXPORT int64_t GetLastVolume(const std::string& id);
// Levels 1 to 5; any other level gives 0.
TRADEKIT_EXPORT int64_t GetBidPrice(const std::string& id, int level);
TRADEKIT_EXPORT int64_t GetAskPrice(const std::string& id, int level);
TRADEKIT_EXPORT int64_t GetMinPriceUnit(const std::string& id);
TRADEKIT_EXPORT int64_t GetMinExchangeUnit(const std::string& id);
// A foreign instrument without limit prices gets the first ask + 10 ticks (the first bid - 10
// ticks); 0 without such a quote.
TRADEKIT_EXPORT int64_t GetUpLimitPrice(const std::string& id);
TRADEKIT_EXPORT int64_t GetDownLimitPrice(const std::string& id);
TRADEKIT_EXPORT int64_t GetPreSettlementprice(const std::string& id);
// Price decimals; -1 when unknown.
TRADEKIT_EXPORT int GetPriceDotCount(const std::string& id);
// The short name of the instrument's variety ("" for an unknown instrument).
TRADEKIT_EXPORT std::string GetVarietyScName(const std::string& id);

TRADEKIT_EXPORT void SubSpecMarket(const std::set<std::string>& ids, unsigned long requester);
TRADEKIT_EXPORT void SubSpecMarket(const std::string& id, unsigned long requester);
// An empty set unsubscribes everything the requester wants.
TRADEKIT_EXPORT void unSubSpecMarket(const std::set<std::string>& ids, unsigned long requester);
// Flag bit 1: the requester's subscriptions add to its set instead of replacing it. Returns the
// previous flag word; a requester that is negative as an int clears every flag and returns 0.
TRADEKIT_EXPORT unsigned long SetSubMarketFlag(unsigned long requester, unsigned long flag);

}  // namespace tradeKit
