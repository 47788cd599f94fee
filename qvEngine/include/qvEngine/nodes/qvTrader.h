// Node interface of the trading module (node type 3). The node keeps, per user id, the positions,
// orders, fills, capital records, exchange rates, the stop legs kept per position and the
// conditional orders; it keeps the fee templates and the settlement list; it creates and sends
// every server command of the trading module and tells its trade-sync observers of changes.
//
// Main thread only. The operations are in the interface's slot order.
//
// Getters named Get<Store>(user) create an empty entry for an unknown user; Find... getters create
// nothing and return null. Sending operations return the sending code (ECMDRetCode): 1 sent,
// 2 not sent (the link to the trade gateway may be broken), 3 refused by the behaviour-control
// check (SubmitOperate only); answers reach the observer the caller attached.
//
// Trade-sync, return and order-log observers are registered by plain pointer; each removes itself
// before it is destroyed. An observer may add or remove observers from inside its Update.
#pragma once

#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/qvNode.h"
#include "qvEngine/records/Prefill.h"
#include "qvEngine/records/RecordLists.h"
#include "qvEngine/trade/CapitalRecords.h"
#include "qvEngine/trade/RateRecords.h"
#include "qvEngine/trade/SettlementRecords.h"
#include "qvEngine/trade/TraderTypes.h"

// The per-user batch queries the trading module runs on hostLib's parallel runner; their address
// is the id StopParallelCommand takes.
class CQryPositionNewCmd;
class CQrySubmitNewCmd;
class CQryTradedNewCmd;
class CQryCapitalNewCmd;

class qvTrader : public qvNode {
public:
    using PositionInfosMap = std::map<int, qvEngine::PositionInfos>;
    using SubmitInfosMap = std::map<int, qvEngine::SubmitInfos>;
    using TradedInfosMap = std::map<int, qvEngine::TradedInfos>;
    using CapitalMap = std::map<int, CapitalEntry>;
    using WinlossStrategyMap = std::map<int, std::list<PositionLegs>>;
    using PrefillList = std::list<qvEngine::Prefill>;
    using CommissionTmplMap = std::map<int, qvEngine::RefPtr<CommissionTmpl>>;
    using UserCommissionMap = std::map<int, qvEngine::RefPtr<UserCommission>>;
    using MarginTmplMap = std::map<int, qvEngine::RefPtr<MarginTmpl>>;
    using UserMarginMap = std::map<int, qvEngine::RefPtr<UserMargin>>;
    using RatePair = std::pair<double, double>;  // amount per lot, rate on the value or turnover
    using Observer = qvEngine::IObserver;

    ~qvTrader() override;

    // Asks the gateway to drive the trade heartbeat (13).
    virtual int SetHeartbeatMode(Observer* observer) = 0;
    // Gateway authentication (9): IBasicFeedbackObserver hears {9, 0} or {9, 1, reason}.
    virtual int AuthenticateGateway(Observer* observer) = 0;

    virtual PositionInfosMap& GetPositionInfosMap() = 0;
    virtual qvEngine::SPositionInfo* FindPositionInfo(int user, qvEngine::SPos pos) = 0;
    virtual qvEngine::PositionInfos& GetPositionInfos(int user) = 0;
    virtual CQryPositionNewCmd* QueryPositionsOfUsers(const std::set<int>& users,
                                                      Observer* observer) = 0;
    virtual int QueryPositions(int user, Observer* observer) = 0;

    virtual SubmitInfosMap& GetSubmitInfosMap() = 0;
    virtual qvEngine::SSubmitInfo* FindSubmitInfo(int user, const std::string& requestId) = 0;
    virtual qvEngine::SubmitInfos& GetSubmitInfos(int user) = 0;
    virtual CQrySubmitNewCmd* QueryHistorySubmitsOfUsers(const std::set<int>& users,
                                                         unsigned fromDay,
                                                         unsigned toDay,
                                                         Observer* observer) = 0;
    virtual int QueryHistorySubmits(int user,
                                    unsigned fromDay,
                                    unsigned toDay,
                                    Observer* observer) = 0;
    virtual int QuerySubmits(int user, Observer* observer) = 0;
    virtual int CancelPendingOrders(const std::set<std::string>& orderIds, Observer* observer) = 0;

    virtual TradedInfosMap& GetTradedInfosMap() = 0;
    virtual qvEngine::TradedInfos& GetTradedInfos(int user) = 0;
    virtual CQryTradedNewCmd* QueryHistoryTradedOfUsers(const std::set<int>& users,
                                                        unsigned fromDay,
                                                        unsigned toDay,
                                                        Observer* observer) = 0;
    virtual int QueryHistoryTraded(int user,
                                   unsigned fromDay,
                                   unsigned toDay,
                                   Observer* observer) = 0;
    virtual int QueryTraded(int user, Observer* observer) = 0;

    virtual CapitalMap& GetCapitalMap() = 0;
    virtual SCapitalParam* FindCapital(int user, int currency) = 0;
    // Empties out, then adds every currency of the user's capital records.
    virtual void GetCurrencies(int user, std::set<int>& out) = 0;
    virtual CQryCapitalNewCmd* QueryCapitalOfUsers(const std::set<int>& users,
                                                   Observer* observer) = 0;
    virtual int QueryCapital(int user, Observer* observer) = 0;
    // 1.0 when the user or the currency is not held.
    virtual double GetExchangeRate(int user, int currency) = 0;
    // Peaks of trailing legs (4007), one key after the other.
    virtual int QueryStrategyPeaks(const std::list<SStrategyPeakKey>& keys, Observer* observer) = 0;

    virtual WinlossStrategyMap& GetWinlossStrategyMap() = 0;
    // Empties both, then copies the legs of the user's first entry whose key matches.
    virtual void FindWinlossStrategies(int user,
                                       const PositionLegsKey& key,
                                       qvEngine::RefPtr<WinlossStrategy>& takeProfit,
                                       qvEngine::RefPtr<WinlossStrategy>& stopLoss) = 0;
    virtual PrefillList& GetPrefills(int user) = 0;
    // The user's first conditional order whose condition RequestId equals the text.
    virtual qvEngine::Prefill* FindPrefill(int user, const std::string& requestId) = 0;

    // Loads the users' data as one grouped request; the observer hears the loading notices.
    virtual int LoadUsersData(const std::set<SUserSyncParam>& params, Observer* observer) = 0;
    virtual int LoadUserData(const SUserSyncParam* param, Observer* observer) = 0;
    virtual int SyncUserData(const SUserSyncParam* param, Observer* observer) = 0;
    // Calls every trade-sync observer with the full mask.
    virtual void NotifyTradeSync(int user, unsigned kinds) = 0;

    virtual int QueryCommissionTmpls(Observer* observer) = 0;
    virtual int QueryUserCommissions(int user, Observer* observer) = 0;
    virtual int QueryUserCommissionAbstract(int user, Observer* observer) = 0;
    virtual int QueryUserCommissionTmpl(int user, Observer* observer) = 0;
    virtual int OperateCommissionTmpl(const CommissionOperate* operation, Observer* observer) = 0;
    virtual int ApplyCommissionTmpl(int templateId,
                                    const std::vector<int>& ibTemplateIds,
                                    const std::set<int>& users,
                                    Observer* observer) = 0;
    virtual int QueryCommissionChangeUsers(Observer* observer) = 0;
    virtual CommissionTmplMap& GetCommissionTmpls() = 0;
    virtual CommissionTmplMap& GetPendingCommissionTmpls() = 0;
    virtual UserCommissionMap& GetUserCommissions() = 0;
    // The user's effective commission rates, or null.
    virtual CommissionTmpl* GetUserCommissionTmpl(int user) = 0;
    // (per lot, on turnover) for a kind of deal; (RATE_UNSET, RATE_UNSET) when not known.
    virtual RatePair GetCommissionRate(int user, const std::string& instrument, int kind) = 0;

    virtual int QueryMarginTmpls(Observer* observer) = 0;
    virtual int QueryUserMargins(int user, Observer* observer) = 0;
    virtual int QueryUserMarginAbstract(int user, Observer* observer) = 0;
    virtual int QueryUserMarginTmpl(int user, Observer* observer) = 0;
    virtual int OperateMarginTmpl(MarginOperate* operation, Observer* observer) = 0;
    virtual int ApplyMarginTmpl(int templateId,
                                const std::vector<int>& ibTemplateIds,
                                const std::set<int>& users,
                                Observer* observer) = 0;
    virtual int QueryMarginChangeUsers(Observer* observer) = 0;
    virtual MarginTmplMap& GetMarginTmpls() = 0;
    virtual MarginTmplMap& GetUserMarginTmpls() = 0;
    virtual MarginTmplMap& GetPendingMarginTmpls() = 0;
    virtual UserMarginMap& GetUserMargins() = 0;
    virtual MarginTmpl* GetUserMarginTmpl(int user) = 0;
    // (per lot, on the contract value) for side 0 or 1; unset table values read 0.0.
    virtual RatePair GetMarginRate(int user, const std::string& instrument, int kind) = 0;

    // Recomputes the user's capital records from the positions and the last prices.
    virtual void CalcUserCapital(int user) = 0;
    // Copies both function pointers; null switches the check or the notice off.
    virtual void SetSubmitCallbacks(const SSubmitCallbacks* callbacks) = 0;
    // The submit gate: the check (false: 3, nothing happens), the notice, then the command is
    // built and sent and info's RequestId becomes its identifier. A sent order is stored as
    // submitted and the sync observers hear TRADE_SYNC_SUBMIT; an unsent one is withdrawn.
    virtual int SubmitOperate(qvEngine::SSubmitInfo* info, Observer* observer) = 0;
    virtual int QueryCapInOut(int user, unsigned fromTime, unsigned toTime, Observer* observer) = 0;
    virtual SettlementList& GetSettlementList() = 0;
    virtual int QuerySettlements(SSettlementQuery query, Observer* observer) = 0;
    virtual int QuerySettlementList(int user, Observer* observer) = 0;
    virtual int ConfirmSettlement(int user, Observer* observer) = 0;
    virtual int QueryTradeBroadcasts(int kind, Observer* observer) = 0;

    // TRADE_SYNC_RTN and TRADE_SYNC_ORDER_LOG also register the observer for order returns and
    // order-log lines when it implements those interfaces; the other bits subscribe it to the
    // trade-sync notifications.
    virtual void AddTradeSyncObserver(qvEngine::ITradeSyncObserver* observer, unsigned flags) = 0;
    // Drops the bits; the observer leaves once no bit is left (flags -1: all).
    virtual void RemoveTradeSyncObserver(qvEngine::ITradeSyncObserver* observer,
                                         unsigned flags) = 0;
    virtual void StopParallelCommand(unsigned long id) = 0;
    virtual void StopCommand(const std::string& commandId) = 0;
};
