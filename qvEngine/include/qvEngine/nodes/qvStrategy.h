// Node interface of the strategy module (node type 10). The node keeps the client's copy of the
// server-side strategies of every account it has queried (the strategy cache, by strategy id),
// the strategy alerts and the trade-sync observers; it creates, modifies, deletes and queries
// strategies on the trade gateway and reacts to the gateway's strategy notices.
//
// Main thread only. The operations are in the interface's slot order. Sending operations return
// the sending code (ECMDRetCode): 1 sent, 2 not sent, 3 refused before sending (a strategy the
// rule codec cannot write). Batch operations return the batch the parallel runner runs (the node
// keeps no reference to it). Trade-sync observers are held by weak reference; an observer may add
// or remove observers from inside its Update.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>

#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/qvNode.h"
#include "qvEngine/records/SPos.h"

class CNewStrategyNewCmd;
class CDelStrategyNewCmd;
class CQryStrategyNewCmd;

namespace qvEngine {

struct SStrategyInfo;

// One strategy alert: the node keeps them by StrategyId.
struct SStrategyAlert {
    int StrategyId = 0;
    int Uid = 0;
    int64_t Delta = 0;
    std::string BubbleText;
    std::string SoundFile;
};
using StrategyAlertMap = std::map<int, SStrategyAlert>;

// One item of the peak query of trailing strategies.
struct STracePeakQuery {
    int Sid = 0;
    int Uid = 0;
    int UsrDef = 0;
    SPos Pos;
    std::string LocalId;   // sent when not empty
    std::string Reserved;  // never sent
};

}  // namespace qvEngine

class qvStrategy : public qvNode {
public:
    using Observer = qvEngine::IObserver;
    ~qvStrategy() override;

    virtual CNewStrategyNewCmd* CreateStrategies(const std::set<int>& uids,
                                                 qvEngine::SStrategyInfo* info,
                                                 Observer* observer) = 0;
    virtual int CreateStrategy(qvEngine::SStrategyInfo* info, Observer* observer) = 0;
    virtual int UpdateStrategy(qvEngine::SStrategyInfo* info, Observer* observer) = 0;
    // Null when every id already has a delete under way.
    virtual CDelStrategyNewCmd* DeleteStrategies(const std::set<int>& sids, Observer* observer) = 0;
    virtual std::map<int, qvEngine::SStrategyInfo*> GetStrategies(int uid) = 0;
    virtual qvEngine::SStrategyInfo* GetStrategy(int sid) = 0;
    virtual void SetStrategy(qvEngine::SStrategyInfo* info) = 0;
    virtual void RemoveStrategies(const std::set<int>& sids) = 0;
    virtual void RemoveStrategy(int sid) = 0;
    virtual CQryStrategyNewCmd* QueryUsersStrategies(const std::set<int>& uids,
                                                     Observer* observer) = 0;
    virtual int QueryStrategies(int uid, Observer* observer) = 0;
    virtual int QuerySpcStrategies(int uid, Observer* observer) = 0;
    virtual int QueryTraceMarket(const std::list<qvEngine::STracePeakQuery>& items,
                                 Observer* observer) = 0;
    virtual qvEngine::StrategyAlertMap& GetStrategyAlerts() = 0;
    virtual int QueryStrategyAlerts(const std::set<int>& sids, Observer* observer) = 0;
    virtual int SetStrategyAlert(const qvEngine::SStrategyAlert& alert, Observer* observer) = 0;
    virtual int DelStrategyAlerts(const std::set<int>& sids, Observer* observer) = 0;
    virtual void OnStrategyExecuted(int sid) = 0;
    virtual void QueryTracePeak(int sid) = 0;
    virtual void NotifyLinkedStrategies(int sid) = 0;
    virtual void AddTradeSyncObserver(qvEngine::ITradeSyncObserver* observer, unsigned kinds) = 0;
    // Erases the observer's entry when kinds cover every kind it registered; else nothing.
    virtual void RemoveTradeSyncObserver(qvEngine::ITradeSyncObserver* observer,
                                         unsigned kinds) = 0;
};
