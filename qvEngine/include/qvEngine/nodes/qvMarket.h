// Node interface of the market data module (node type 4): market log-in, the reference data
// (instruments, varieties, exchange time zones, trading days, trading signals), the pending
// real-time ticks, the K-line series and the market links. The operations are in the interface's
// fixed slot order (0 destructor, 1 Init, 2 Release, then 3 to 68 below).
//
// Every code argument is an instrument code or a product (variety) code; a lookup tries the
// instrument first and then the variety of the code (the variety GetVariety names, or the code
// itself when that is empty). A getter never fails: a code the node does not hold answers 0, -1, ""
// or null as listed. Everything runs on the main thread; the data lock guards the pending ticks.
//
// The sending operations return an ECMDRetCode: 1 sent, 2 not sent, 3 nothing to send.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "qvEngine/PnPNetUser.h"
#include "qvEngine/RealMarketCmd.h"
#include "qvEngine/RefObj.h"
#include "qvEngine/market/Instrument.h"
#include "qvEngine/market/KLineRecords.h"
#include "qvEngine/market/MarketInfo.h"
#include "qvEngine/qvNode.h"
#include "qvEngine/records/SessionTimes.h"

namespace qvEngine {
class IObserver;
class IKdataObserver;
class IRealTimeMarketsObserver;
class IDownMarketObserver;
}  // namespace qvEngine

class IKLineData;
// A tick of the deal history, owned by the support library's local store.
struct SDealInfo;

using InstrumentMap = std::map<std::string, qvEngine::RefPtr<SInstrument>>;
using VarietyMap = std::map<std::string, qvEngine::RefPtr<SVariety>>;
using ExchangeZoneMap = std::map<std::string, SExchangeZone>;
// Per instrument code, days (yyyymmdd).
using DealDatesMap = std::map<std::string, std::set<unsigned long>>;

class qvMarket : public qvNode {
public:
    ~qvMarket() override;

    // --- Log-in and reference queries (3-7) ----------------------------------------------------
    // Logs in on the market-authentication server of the "Market" entry of the log-in settings
    // (5014); a passed log-in loads the reference data, whose progress and end reach the
    // ILoadingObserver. 2 without the entry or when the link does not connect.
    virtual int LoginMarketServer(qvEngine::IObserver* loadingObserver) = 0;
    // 3 without a market server.
    virtual int QuerySubscribedInstruments(qvEngine::IObserver* feedback) = 0;
    virtual int QueryInstruments(qvEngine::IObserver* feedback) = 0;        // 1005
    virtual int QueryVarieties(qvEngine::IObserver* feedback) = 0;          // 7008
    virtual int QueryExchangeTimezones(qvEngine::IObserver* feedback) = 0;  // 7033

    // --- Stores and getters (8-30) -------------------------------------------------------------
    virtual void GetSubscribedCodes(std::set<std::string>& out) = 0;
    virtual InstrumentMap& GetSubscribedInstruments() = 0;
    virtual void GetInstrumentCodes(std::set<std::string>& out) = 0;
    virtual InstrumentMap& GetInstruments() = 0;
    virtual ExchangeZoneMap& GetExchangeTimezones() = 0;
    // The instrument's quote number; 0 when not held.
    virtual int GetInstrumentId(const std::string& code) = 0;
    // Code of the first instrument with that quote number (subscribed ones first); "" when none.
    virtual std::string GetInstrumentCode(int id) = 0;
    // Integer price tick of the instrument, else of its variety; else 0.
    virtual int64_t GetMinPriceUnit(const std::string& code) = 0;
    // Volume multiple (contract multiplier) of the instrument, else of its variety; 300 for a code
    // starting with "if" in any case; else 0.
    virtual int GetExchangeUnit(const std::string& code) = 0;
    // Local currency number of the instrument, else of its variety; else -1.
    virtual int GetCurrency(const std::string& code) = 0;
    // 1 when the exchange number of the instrument (or, for a code that is no known instrument, of
    // the variety keyed by the code) is 1 to 5, else 0.
    virtual int IsDomesticExchange(const std::string& code) = 0;
    // 1 when the variety of the code has product class 2.
    virtual int IsProductClass2(const std::string& code) = 0;
    // Exchange number of the instrument, else of its variety: "SHFE" 1, "DCE" 2, "CFFEX" 3,
    // "CZCE" 4, "VMARKET" 5, any other exchange 6; 0 when neither carries an exchange.
    virtual int GetExchangeNo(const std::string& code) = 0;
    // Product code of a known instrument; for a domestic one without a product code, the code
    // without its last 4 characters when it is longer than 4; else "".
    virtual std::string GetVariety(const std::string& code) = 0;
    // The node's record of the instrument (subscribed ones first), owned by the node; null when
    // the code is not held.
    virtual SInstrument* GetInstrument(const std::string& code) = 0;
    // Price decimals of the lower-cased code's instrument, else of its variety; else -1.
    virtual int GetPriceDotCount(const std::string& code) = 0;
    // Offset (UTC minus local time, seconds) of the zone of the variety's exchange; 0 when unknown.
    virtual int GetTimeZoneOffset(const std::string& code) = 0;
    // yyyymmdd; 0 when unknown.
    virtual unsigned GetTradingDay(const std::string& code) = 0;
    // Latest price of a subscribed instrument in its fixed-point units; 0 without market data.
    virtual int64_t GetLastPrice(const std::string& code) = 0;
    virtual VarietyMap& GetVarieties() = 0;
    // month := 0; for a known instrument product := its product code and month := its contract
    // month (for a foreign one the number in the last two characters of its contract month).
    virtual void GetVarietyAndMonth(const std::string& instrument,
                                    std::string& product,
                                    int& month) = 0;
    virtual void GetTradingSigs(const std::string& variety,
                                std::vector<qvEngine::SSigTime>& out) = 0;
    // The trading sessions of the code's variety, from its trading signals.
    virtual void GetTradeSessions(const std::string& code,
                                  std::vector<qvEngine::STradeSession>& out) = 0;

    // --- Ticks, deal history and observers (31-41) ---------------------------------------------
    // Appends ticks to the pending list under the data lock.
    virtual void AddMarketInfos(const std::vector<qvEngine::RefPtr<SMarketInfo>>& ticks) = 0;
    virtual void AddDealMarketData(const std::string& code,
                                   const std::vector<qvEngine::RefPtr<SDealInfo>>& deals) = 0;
    // Hands the code's buffered deals to the local store and empties the buffer.
    virtual void StoreDealMarketData(const std::string& code) = 0;
    virtual void AddKdataObserver(qvEngine::IKdataObserver* observer) = 0;
    virtual void AddRealTimeMarketsObserver(qvEngine::IRealTimeMarketsObserver* observer) = 0;
    virtual void RemoveKdataObserver(qvEngine::IKdataObserver* observer) = 0;
    virtual void RemoveRealTimeMarketsObserver(qvEngine::IRealTimeMarketsObserver* observer) = 0;
    // Feeds the pending ticks to the series and the instruments. The caller holds the data lock.
    virtual void ApplyMarketInfos() = 0;
    // Hands the pending ticks to the real-time observers, then empties the list. The caller holds
    // the data lock.
    virtual void NotifyRealTimeMarkets() = 0;
    // The data lock (reentrant); the argument is ignored.
    virtual void Lock(int ignored) = 0;
    virtual void Unlock() = 0;

    // --- History queries and K-line series (42-54) ---------------------------------------------
    virtual void QueryRecentMarkets(const std::set<std::string>& codes, int count) = 0;
    virtual void QueryRecentMarket(const std::string& code, int count) = 0;
    virtual void QueryDayKLine(SKLineKey key,
                               int fromDay,
                               int toDay,
                               qvEngine::IObserver* feedback) = 0;
    virtual int QueryAllDayKLine(SKLineKey key) = 0;
    virtual void QueryMinKLine(SKLineKey key, int from, int to, qvEngine::IObserver* feedback) = 0;
    virtual int QueryMinKLineByRange(SKLineKey key, const SMinKLineRange* range) = 0;
    virtual void CreateKLineDatas() = 0;
    // Null when the key has no series.
    virtual IKLineData* GetKLineData(SKLineKey key) = 0;
    // Hands a finished bar query to the series of its key and the K-data observers of that key.
    virtual void DispatchKdata(std::vector<qvEngine::RefPtr<SKLineData>>* bars,
                               SKLineResult result) = 0;
    // Fetches the deal history of the days not yet stored nor being fetched; requested receives
    // the date texts asked for. 1; 0 (nothing asked) when a day is no calendar date.
    virtual int QueryDealMarketData(const std::string& code,
                                    std::set<unsigned long> days,
                                    std::set<std::string>& requested,
                                    qvEngine::IDownMarketObserver* observer) = 0;
    virtual void AddStoredDealDates(const std::string& code,
                                    const std::set<unsigned long>& days) = 0;
    virtual DealDatesMap& GetQueryingDealDates() = 0;
    virtual int QueryMarketNodes(qvEngine::IObserver* feedback) = 0;  // 1010

    // --- Market links and real-time subscriptions (55-68) --------------------------------------
    virtual int AddMarketUser(IPnPNetUser* user) = 0;
    virtual int RemoveMarketUser(IPnPNetUser* user) = 0;
    virtual int AddMarketDownUser(IPnPNetUser* user) = 0;
    virtual int RemoveMarketDownUser(IPnPNetUser* user) = 0;
    virtual void ReConnectRealMarket(int useLast) = 0;
    virtual void DisconnectRealMarket() = 0;
    // One binary quote packet of the real-time link (valid only during the call); state keeps the
    // running sums per instrument code.
    virtual void OnRealMarketData(const char* packet, int length, DecoderState& state) = 0;
    virtual void SubscribeMarket(const std::set<std::string>& codes) = 0;
    virtual void UnSubscribeMarket(const std::set<std::string>& codes) = 0;
    virtual void UnSubscribeAllMarket() = 0;
    virtual void SubscribeMinMarket() = 0;
    virtual void UnSubscribeMinMarket() = 0;
    virtual int GetRealMarketSubscriptions(RealMarketCodes& out) = 0;
    // Pointers to the top-level "[...]" items of text[0, length), into text.
    virtual void SplitBracketItems(const char* text, int length, std::list<const char*>& out) = 0;
};
