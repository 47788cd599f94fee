// The trader node (node type 3): the per-user trade stores, the fee templates, the settlement list,
// the submit gate, the loading of users' data and the trade-sync observers. Main thread only; it
// has no thread, timer, lock or socket of its own.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TradeObservers.h"
#include "TraderCommands.h"
#include "qvEngine/nodes/qvTrader.h"

class qvTraderImpl : public qvTrader, public qvEngine::IFeedbackObserver {
public:
    // Capital-change store: per user, the movements already applied, by the whole text of their
    // change id (a 64-bit number or a text).
    using CapitalChangeStore = std::map<int, std::map<std::string, qvEngine::RefPtr<SCapChanges>>>;

    qvTraderImpl();
    ~qvTraderImpl() override;
    qvTraderImpl(const qvTraderImpl&) = delete;
    qvTraderImpl& operator=(const qvTraderImpl&) = delete;

    // The node registered as type 3, or null.
    static qvTraderImpl* Registered();

    void Init() override;
    void Release() override;

    int SetHeartbeatMode(Observer* observer) override;
    int AuthenticateGateway(Observer* observer) override;

    PositionInfosMap& GetPositionInfosMap() override { return positions_; }
    qvEngine::SPositionInfo* FindPositionInfo(int user, qvEngine::SPos pos) override;
    qvEngine::PositionInfos& GetPositionInfos(int user) override { return positions_[user]; }
    CQryPositionNewCmd* QueryPositionsOfUsers(const std::set<int>& users,
                                              Observer* observer) override;
    int QueryPositions(int user, Observer* observer) override;

    SubmitInfosMap& GetSubmitInfosMap() override { return submits_; }
    qvEngine::SSubmitInfo* FindSubmitInfo(int user, const std::string& requestId) override;
    qvEngine::SubmitInfos& GetSubmitInfos(int user) override { return submits_[user]; }
    CQrySubmitNewCmd* QueryHistorySubmitsOfUsers(const std::set<int>& users,
                                                 unsigned fromDay,
                                                 unsigned toDay,
                                                 Observer* observer) override;
    int QueryHistorySubmits(int user,
                            unsigned fromDay,
                            unsigned toDay,
                            Observer* observer) override;
    int QuerySubmits(int user, Observer* observer) override;
    int CancelPendingOrders(const std::set<std::string>& orderIds, Observer* observer) override;

    TradedInfosMap& GetTradedInfosMap() override { return traded_; }
    qvEngine::TradedInfos& GetTradedInfos(int user) override { return traded_[user]; }
    CQryTradedNewCmd* QueryHistoryTradedOfUsers(const std::set<int>& users,
                                                unsigned fromDay,
                                                unsigned toDay,
                                                Observer* observer) override;
    int QueryHistoryTraded(int user, unsigned fromDay, unsigned toDay, Observer* observer) override;
    int QueryTraded(int user, Observer* observer) override;

    CapitalMap& GetCapitalMap() override { return capitals_; }
    SCapitalParam* FindCapital(int user, int currency) override;
    void GetCurrencies(int user, std::set<int>& out) override;
    CQryCapitalNewCmd* QueryCapitalOfUsers(const std::set<int>& users, Observer* observer) override;
    int QueryCapital(int user, Observer* observer) override;
    double GetExchangeRate(int user, int currency) override;
    int QueryStrategyPeaks(const std::list<SStrategyPeakKey>& keys, Observer* observer) override;

    WinlossStrategyMap& GetWinlossStrategyMap() override { return position_legs_; }
    void FindWinlossStrategies(int user,
                               const PositionLegsKey& key,
                               qvEngine::RefPtr<WinlossStrategy>& takeProfit,
                               qvEngine::RefPtr<WinlossStrategy>& stopLoss) override;
    PrefillList& GetPrefills(int user) override { return prefills_[user]; }
    qvEngine::Prefill* FindPrefill(int user, const std::string& requestId) override;

    int LoadUsersData(const std::set<SUserSyncParam>& params, Observer* observer) override;
    int LoadUserData(const SUserSyncParam* param, Observer* observer) override;
    int SyncUserData(const SUserSyncParam* param, Observer* observer) override;
    void NotifyTradeSync(int user, unsigned kinds) override;

    int QueryCommissionTmpls(Observer* observer) override;
    int QueryUserCommissions(int user, Observer* observer) override;
    int QueryUserCommissionAbstract(int user, Observer* observer) override;
    int QueryUserCommissionTmpl(int user, Observer* observer) override;
    int OperateCommissionTmpl(const CommissionOperate* operation, Observer* observer) override;
    int ApplyCommissionTmpl(int templateId,
                            const std::vector<int>& ibTemplateIds,
                            const std::set<int>& users,
                            Observer* observer) override;
    int QueryCommissionChangeUsers(Observer* observer) override;
    CommissionTmplMap& GetCommissionTmpls() override { return commission_tmpls_; }
    CommissionTmplMap& GetPendingCommissionTmpls() override { return pending_commission_tmpls_; }
    UserCommissionMap& GetUserCommissions() override { return user_commissions_; }
    CommissionTmpl* GetUserCommissionTmpl(int user) override;
    RatePair GetCommissionRate(int user, const std::string& instrument, int kind) override;

    int QueryMarginTmpls(Observer* observer) override;
    int QueryUserMargins(int user, Observer* observer) override;
    int QueryUserMarginAbstract(int user, Observer* observer) override;
    int QueryUserMarginTmpl(int user, Observer* observer) override;
    int OperateMarginTmpl(MarginOperate* operation, Observer* observer) override;
    int ApplyMarginTmpl(int templateId,
                        const std::vector<int>& ibTemplateIds,
                        const std::set<int>& users,
                        Observer* observer) override;
    int QueryMarginChangeUsers(Observer* observer) override;
    MarginTmplMap& GetMarginTmpls() override { return margin_tmpls_; }
    MarginTmplMap& GetUserMarginTmpls() override { return user_margin_tmpls_; }
    MarginTmplMap& GetPendingMarginTmpls() override { return pending_margin_tmpls_; }
    UserMarginMap& GetUserMargins() override { return user_margins_; }
    MarginTmpl* GetUserMarginTmpl(int user) override;
    RatePair GetMarginRate(int user, const std::string& instrument, int kind) override;

    void CalcUserCapital(int user) override;
    void SetSubmitCallbacks(const SSubmitCallbacks* callbacks) override;
    int SubmitOperate(qvEngine::SSubmitInfo* info, Observer* observer) override;
    int QueryCapInOut(int user, unsigned fromTime, unsigned toTime, Observer* observer) override;
    SettlementList& GetSettlementList() override { return *settlement_list_; }
    int QuerySettlements(SSettlementQuery query, Observer* observer) override;
    int QuerySettlementList(int user, Observer* observer) override;
    int ConfirmSettlement(int user, Observer* observer) override;
    int QueryTradeBroadcasts(int kind, Observer* observer) override;

    void AddTradeSyncObserver(qvEngine::ITradeSyncObserver* observer, unsigned flags) override;
    void RemoveTradeSyncObserver(qvEngine::ITradeSyncObserver* observer, unsigned flags) override;
    void StopParallelCommand(unsigned long id) override;
    void StopCommand(const std::string& commandId) override;

    // Stores the rates of a currency-rate answer (2201); other feedback is ignored.
    void Update(qvEngine::FeedbackParam* param) override;
    using qvEngine::IFeedbackObserver::Update;

    // Tells every return observer of one order or trade return.
    void NotifyTradeRtn(RtnSubmit* rtn);
    // Tells every order-log observer of one line: false when there is none (the caller then
    // writes the line to the submit log).
    bool NotifyOrderLog(qvEngine::SOrderLog& log);

    CapitalChangeStore& GetCapitalChangeStore() { return capital_changes_; }

    // Fills that came before their order was accepted (the order not stored, or still
    // submitted), per user and request id: their lots and what they closed of each contract.
    // The order's late accepted return takes them into account, and takes them out.
    struct SEarlyFills {
        int Lots = 0;
        std::map<std::string, int64_t> Closed;
    };
    using EarlyFillStore = std::map<int, std::map<std::string, SEarlyFills>>;
    EarlyFillStore& GetEarlyFills() { return early_fills_; }

    // A reload of a user's positions and orders runs from when it is asked until its answer is
    // written. The answer is the server's view when it was made and may lack a return or a fill
    // that came meanwhile: the positions and orders such returns changed keep their own state,
    // which holds them.
    struct SReloadChanges {
        std::set<qvEngine::SPos> Positions;  // lots opened or closed, or frozen lots changed
        std::set<std::string> Orders;        // by request id: placed, returned, filled, withdrawn
    };
    void BeginReload(int user);
    // A return changed the user's position of key (its lots or its frozen lots).
    void NoteChangedPosition(int user, const qvEngine::SPos& key);
    // This client placed the user's order, or a return or fill of it came, or it was withdrawn.
    void NoteChangedOrder(int user, const std::string& requestId);
    // Ends one reload of the user: what changed since it began (since the first of reloads
    // running together).
    SReloadChanges EndReload(int user);
    const qvtrader::TradeObservers& Observers() const { return observers_; }

    // Replaces the maker of the node's commands (tests hand in their own).
    void SetCommands(std::unique_ptr<qvtrader::TraderCommands> commands);
    // The maker of the node's commands (the capital refresh asks it for its queries).
    qvtrader::TraderCommands& Commands() { return *commands_; }

private:
    // Sends one command made by the node: observer attached, pushed, built, sent.
    int Send(hostLib::ICommand* command, Observer* observer);
    // Hands a batch to the parallel runner; the runner's send result.
    int RunInParallel(hostLib::INewCommand* batch, Observer* observer);
    // The log line and result of an operation whose command the module does not have yet.
    int NotAvailable(const char* operation);

    WinlossStrategyMap position_legs_;
    std::map<int, PrefillList> prefills_;
    PositionInfosMap positions_;
    SubmitInfosMap submits_;
    TradedInfosMap traded_;
    CapitalMap capitals_;
    CapitalChangeStore capital_changes_;
    EarlyFillStore early_fills_;
    struct SReload {
        int Running = 0;
        SReloadChanges Changed;
    };
    std::map<int, SReload> reloads_;
    std::map<int, std::map<int, double>> exchange_rates_;
    CommissionTmplMap commission_tmpls_;
    CommissionTmplMap pending_commission_tmpls_;
    UserCommissionMap user_commissions_;
    MarginTmplMap margin_tmpls_;
    MarginTmplMap user_margin_tmpls_;
    MarginTmplMap pending_margin_tmpls_;
    UserMarginMap user_margins_;
    qvEngine::RefPtr<SettlementList> settlement_list_;
    qvtrader::TradeObservers observers_;
    SubmitCheckCallback submit_check_ = nullptr;
    SubmitNotifyCallback submit_notify_ = nullptr;
    std::unique_ptr<qvtrader::TraderCommands> commands_;
    // The push processors registered at start; taken out of the command manager when the node
    // goes, before the module's code is unloaded.
    std::vector<qvEngine::RefPtr<hostLib::ICommand>> processors_;
};

// Helpers over the node's stores, reaching the node through the registry; without a registered
// trader node they do nothing.

// Replaces the legs kept under the key (an entry whose legs both become null leaves), or appends
// a new entry. A trailing stop-loss leg is marked as triggered.
void SetUserWinlossStrategies(qvEngine::RefPtr<WinlossStrategy> takeProfit,
                              qvEngine::RefPtr<WinlossStrategy> stopLoss,
                              int user,
                              const PositionLegsKey& key);
// Assigns to the first conditional order with the same request id, else appends a copy.
void UpsertPrefill(qvTrader::PrefillList& prefills, const qvEngine::Prefill& prefill);
void AddUserPrefill(int user, const qvEngine::Prefill& prefill);
// Erases the user's first conditional order with that request id.
void RemoveUserPrefill(int user, const std::string& requestId);
