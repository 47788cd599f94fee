// The strategy node (node type 10): the strategy cache by strategy id (with an index by account,
// so that a user's strategies are found and removed without walking other accounts' records), the
// alert map, the trade-sync observers, the strategy commands and the 10002 push processor.
// Main thread only.
#pragma once

#include <map>
#include <set>
#include <unordered_map>

#include "hostLib/Command.h"
#include "hostLib/ParallelCommunicate.h"
#include "qvEngine/RefObj.h"
#include "qvEngine/nodes/qvStrategy.h"
#include "qvStrategy/StrategyInfo.h"

class StrategyImpl : public qvStrategy {
public:
    StrategyImpl();
    // Takes the push processor out of a command manager that is still there: the manager outlives
    // this module and would otherwise call code that has been unloaded.
    ~StrategyImpl() override;
    StrategyImpl(const StrategyImpl&) = delete;
    StrategyImpl& operator=(const StrategyImpl&) = delete;

    // Registers the push processor for 10002 with the command manager of this start.
    void Init() override;
    void Release() override;

    CNewStrategyNewCmd* CreateStrategies(const std::set<int>& uids,
                                         qvEngine::SStrategyInfo* info,
                                         Observer* observer) override;
    int CreateStrategy(qvEngine::SStrategyInfo* info, Observer* observer) override;
    int UpdateStrategy(qvEngine::SStrategyInfo* info, Observer* observer) override;
    CDelStrategyNewCmd* DeleteStrategies(const std::set<int>& sids, Observer* observer) override;
    std::map<int, qvEngine::SStrategyInfo*> GetStrategies(int uid) override;
    qvEngine::SStrategyInfo* GetStrategy(int sid) override;
    void SetStrategy(qvEngine::SStrategyInfo* info) override;
    void RemoveStrategies(const std::set<int>& sids) override;
    void RemoveStrategy(int sid) override;
    CQryStrategyNewCmd* QueryUsersStrategies(const std::set<int>& uids,
                                             Observer* observer) override;
    int QueryStrategies(int uid, Observer* observer) override;
    int QuerySpcStrategies(int uid, Observer* observer) override;
    int QueryTraceMarket(const std::list<qvEngine::STracePeakQuery>& items,
                         Observer* observer) override;
    qvEngine::StrategyAlertMap& GetStrategyAlerts() override;
    int QueryStrategyAlerts(const std::set<int>& sids, Observer* observer) override;
    int SetStrategyAlert(const qvEngine::SStrategyAlert& alert, Observer* observer) override;
    int DelStrategyAlerts(const std::set<int>& sids, Observer* observer) override;
    void OnStrategyExecuted(int sid) override;
    void QueryTracePeak(int sid) override;
    void NotifyLinkedStrategies(int sid) override;
    void AddTradeSyncObserver(qvEngine::ITradeSyncObserver* observer, unsigned kinds) override;
    void RemoveTradeSyncObserver(qvEngine::ITradeSyncObserver* observer, unsigned kinds) override;

    // Every registered observer gets Update(kinds, uid), whatever kinds it registered.
    void NotifyStrategySync(int uid, unsigned kinds);
    // The kinds an observer registered; 0 when it has none.
    unsigned SyncKinds(qvEngine::ITradeSyncObserver* observer) const;
    size_t CachedCount() const { return cache_.size(); }

private:
    struct SCached {
        qvEngine::RefPtr<qvEngine::SStrategyInfo> Info;
        int Uid = 0;  // the account the record was indexed under
    };
    struct SObserverEntry {
        qvEngine::RefPtr<qvEngine::RefBridge> Bridge;  // keeps the key's address from reuse
        unsigned Kinds = 0;
    };

    // Attaches the observer, pushes, builds and sends a command made with new: the sending
    // result; 3 (nothing sent) when the command wrote no request.
    static int Send(hostLib::ICommand* command, Observer* observer);
    // Pushes a batch to the parallel runner and starts it.
    static void Run(hostLib::INewCommand* batch, Observer* observer);
    void Unindex(int uid, int sid);

    std::map<int, SCached> cache_;
    std::unordered_map<int, std::set<int>> by_user_;
    qvEngine::StrategyAlertMap alerts_;
    std::map<qvEngine::RefBridge*, SObserverEntry> observer_kinds_;
    qvEngine::ISubject observers_;
    qvEngine::RefPtr<hostLib::ICommand> notices_;
};
