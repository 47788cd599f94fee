// The market node (node type 4): the market log-in, the reference data it loads, the instrument
// getters with their fallbacks, the pending real-time ticks and their observers, the K-line series
// and the data lock.
// Main thread only, except the data lock.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "DataLock.h"
#include "hostLib/DealInfo.h"
#include "kline/KLineData.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/nodes/qvMarket.h"

namespace hostLib {
class ICommand;
}

namespace market {
// Attaches the observer (may be null), pushes the command to the manager, builds and sends it:
// the sending result.
int Send(hostLib::ICommand* raw, qvEngine::IObserver* observer);
// Hands bars to a K-data observer with the failure flag of their query: an observer that also
// carries a key (IKdataNotifyObserver) reads the flag from its Failed while it is told.
void TellKdata(qvEngine::IKdataObserver& observer,
               std::vector<qvEngine::RefPtr<SKLineData>>& bars,
               int code,
               int failed);
}  // namespace market

namespace market {
class MarketInitial;
class CNotifyCmd;
class MarketPnPNetServer;
class MarketDownLink;
class CRealMarketLogin;
struct CTickStore;
}  // namespace market

class qvNetwork;

class qvMarketImpl : public qvMarket, public qvEngine::IFeedbackObserver {
public:
    qvMarketImpl();
    ~qvMarketImpl() override;
    qvMarketImpl(const qvMarketImpl&) = delete;
    qvMarketImpl& operator=(const qvMarketImpl&) = delete;

    // The node registered as type 4 when it is one of these, else null.
    static qvMarketImpl* Registered();
    static qvNetwork* Network();

    void Init() override;
    void Release() override;

    int LoginMarketServer(qvEngine::IObserver* loadingObserver) override;
    int QuerySubscribedInstruments(qvEngine::IObserver* feedback) override;
    int QueryInstruments(qvEngine::IObserver* feedback) override;
    int QueryVarieties(qvEngine::IObserver* feedback) override;
    int QueryExchangeTimezones(qvEngine::IObserver* feedback) override;

    void GetSubscribedCodes(std::set<std::string>& out) override;
    InstrumentMap& GetSubscribedInstruments() override { return subscribed_; }
    void GetInstrumentCodes(std::set<std::string>& out) override;
    InstrumentMap& GetInstruments() override { return instruments_; }
    ExchangeZoneMap& GetExchangeTimezones() override { return zones_; }
    int GetInstrumentId(const std::string& code) override;
    std::string GetInstrumentCode(int id) override;
    int64_t GetMinPriceUnit(const std::string& code) override;
    int GetExchangeUnit(const std::string& code) override;
    int GetCurrency(const std::string& code) override;
    int IsDomesticExchange(const std::string& code) override;
    int IsProductClass2(const std::string& code) override;
    int GetExchangeNo(const std::string& code) override;
    std::string GetVariety(const std::string& code) override;
    SInstrument* GetInstrument(const std::string& code) override;
    int GetPriceDotCount(const std::string& code) override;
    int GetTimeZoneOffset(const std::string& code) override;
    unsigned GetTradingDay(const std::string& code) override;
    int64_t GetLastPrice(const std::string& code) override;
    VarietyMap& GetVarieties() override { return varieties_; }
    void GetVarietyAndMonth(const std::string& instrument,
                            std::string& product,
                            int& month) override;
    void GetTradingSigs(const std::string& variety, std::vector<qvEngine::SSigTime>& out) override;
    void GetTradeSessions(const std::string& code,
                          std::vector<qvEngine::STradeSession>& out) override;

    void AddMarketInfos(const std::vector<qvEngine::RefPtr<SMarketInfo>>& ticks) override;
    void AddDealMarketData(const std::string& code,
                           const std::vector<qvEngine::RefPtr<SDealInfo>>& deals) override;
    void StoreDealMarketData(const std::string& code) override;
    void AddKdataObserver(qvEngine::IKdataObserver* observer) override;
    void AddRealTimeMarketsObserver(qvEngine::IRealTimeMarketsObserver* observer) override;
    void RemoveKdataObserver(qvEngine::IKdataObserver* observer) override;
    void RemoveRealTimeMarketsObserver(qvEngine::IRealTimeMarketsObserver* observer) override;
    void ApplyMarketInfos() override;
    void NotifyRealTimeMarkets() override;
    void Lock(int ignored) override;
    void Unlock() override;

    void QueryRecentMarkets(const std::set<std::string>& codes, int count) override;
    void QueryRecentMarket(const std::string& code, int count) override;
    void QueryDayKLine(SKLineKey key,
                       int fromDay,
                       int toDay,
                       qvEngine::IObserver* feedback) override;
    int QueryAllDayKLine(SKLineKey key) override;
    void QueryMinKLine(SKLineKey key, int from, int to, qvEngine::IObserver* feedback) override;
    int QueryMinKLineByRange(SKLineKey key, const SMinKLineRange* range) override;
    void CreateKLineDatas() override;
    IKLineData* GetKLineData(SKLineKey key) override;
    void DispatchKdata(std::vector<qvEngine::RefPtr<SKLineData>>* bars,
                       SKLineResult result) override;
    int QueryDealMarketData(const std::string& code,
                            std::set<unsigned long> days,
                            std::set<std::string>& requested,
                            qvEngine::IDownMarketObserver* observer) override;
    void AddStoredDealDates(const std::string& code, const std::set<unsigned long>& days) override;
    DealDatesMap& GetQueryingDealDates() override { return fetching_days_; }
    int QueryMarketNodes(qvEngine::IObserver* feedback) override;

    int AddMarketUser(IPnPNetUser* user) override;
    int RemoveMarketUser(IPnPNetUser* user) override;
    int AddMarketDownUser(IPnPNetUser* user) override;
    int RemoveMarketDownUser(IPnPNetUser* user) override;
    void ReConnectRealMarket(int useLast) override;
    void DisconnectRealMarket() override;
    void OnRealMarketData(const char* packet, int length, DecoderState& state) override;
    void SubscribeMarket(const std::set<std::string>& codes) override;
    void UnSubscribeMarket(const std::set<std::string>& codes) override;
    void UnSubscribeAllMarket() override;
    void SubscribeMinMarket() override;
    void UnSubscribeMinMarket() override;
    int GetRealMarketSubscriptions(RealMarketCodes& out) override;
    void SplitBracketItems(const char* text, int length, std::list<const char*>& out) override;

    // The reference answers (7008, 7032, 7033, 7036, 7311); other codes are ignored.
    void Update(FeedbackParam* param) override;
    using qvEngine::IFeedbackObserver::Update;

    // StoreDealMarketData with its result: false when the local store refused the deals.
    bool StoreDeals(const std::string& code);
    // An instrument list answer: a successful one replaces the map, a failed one leaves it whole.
    void ReplaceInstruments(bool subscribed, InstrumentMap&& instruments);

    // Live observers (tests and diagnostics).
    size_t PendingTickCount() const { return pending_.size(); }
    // Pending real-time ticks replaced by a newer tick of their code (the list was full), over the
    // node's life, counted when the list is taken.
    uint64_t ReplacedTickCount() const { return replaced_total_; }
    // Lowers the bound of the pending real-time ticks (tests).
    void SetMaxPendingTicks(size_t cap);
    size_t KdataObserverCount() const;
    market::MarketInitial* Initial() const { return initial_.get(); }
    // The on-demand market links and the real-time server choice.
    market::MarketPnPNetServer& MarketServer() { return *market_server_; }
    market::MarketDownLink& MarketDown() { return *market_down_; }
    market::CRealMarketLogin& RealMarketLogin() { return *realtime_login_; }

private:
    using Bridges = std::vector<qvEngine::RefPtr<qvEngine::RefBridge>>;

    // The instrument of a code, subscribed ones first; null when not held.
    SInstrument* FindInstrument(const std::string& code) const;
    SVariety* FindVariety(const std::string& code) const;
    // The variety the getters fall back to: GetVariety's answer, or the code itself.
    SVariety* FallbackVariety(const std::string& code);
    // Exchange number of a known instrument, without any variety look-up.
    static int OwnExchangeNo(const SInstrument& instrument);
    void SendRealMarketCmd(int code, const std::set<std::string>& codes);
    // Hands a tick to the instrument's own series and to the continuous series kept under its
    // code, where they exist.
    void FeedKLineSeries(const SMarketInfo& tick);
    // The front-month contract of a variety: the earliest last delivery day not before today
    // (yyyymmdd at UTC+8 of the server clock); "" when none.
    std::string FrontMonthContract(const std::string& variety, unsigned today);
    // The trading signals changed: every session cursor reads its code's sessions again and
    // forgets the session it was in (quotes that came before the signals had none).
    void ReReadSessions();
    // A decoded real-time tick joins the pending list, within its bound (CTickStore).
    void AddQuoteTick(qvEngine::RefPtr<SMarketInfo> tick);
    // Writes the market log lines of the quotes decoded since the last write.
    void FlushQuoteLog();

    market::CDataLock lock_;
    InstrumentMap subscribed_;
    InstrumentMap instruments_;
    std::map<std::string, unsigned> trading_days_;
    VarietyMap varieties_;
    std::map<std::string, std::vector<qvEngine::SSigTime>> signals_;
    ExchangeZoneMap zones_;
    std::vector<qvEngine::RefPtr<SMarketInfo>> pending_;  // guarded by lock_
    Bridges realtime_observers_;
    // Weak references keyed by bridge, so that a destroyed observer is never called.
    std::map<qvEngine::RefBridge*, qvEngine::RefPtr<qvEngine::RefBridge>> kdata_observers_;
    DealDatesMap fetching_days_;
    DealDatesMap stored_days_;
    std::map<std::string, std::vector<qvEngine::RefPtr<SDealInfo>>> deal_buffers_;
    qvEngine::RefPtr<market::MarketInitial> initial_;
    qvEngine::RefPtr<market::CNotifyCmd> notices_;  // the push processor registered at start
    std::map<SKLineKey, qvEngine::RefPtr<market::CKLineData>> klines_;
    std::unique_ptr<market::MarketPnPNetServer> market_server_;
    std::unique_ptr<market::MarketDownLink> market_down_;
    std::unique_ptr<market::CRealMarketLogin> realtime_login_;
    std::unique_ptr<market::CTickStore> ticks_;  // the quote decoder's state; guarded by lock_
    uint64_t replaced_total_ = 0;
};
