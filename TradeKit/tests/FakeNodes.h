// Fakes of the strategy and client-misc nodes for the library's tests: every query answers "not
// sent" unless the test says otherwise; the strategy node keeps the observers of its strategy
// queries and of its trade-sync registrations.
#pragma once

#include <list>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "qvEngine/nodes/qvClientMisc.h"
#include "qvEngine/nodes/qvStrategy.h"

namespace tradekit_test {

class FakeStrategy : public qvStrategy {
public:
    void Init() override {}
    void Release() override {}
    CNewStrategyNewCmd* CreateStrategies(const std::set<int>&,
                                         qvEngine::SStrategyInfo*,
                                         Observer*) override {
        return nullptr;
    }
    int CreateStrategy(qvEngine::SStrategyInfo*, Observer*) override { return 2; }
    int UpdateStrategy(qvEngine::SStrategyInfo*, Observer*) override { return 2; }
    CDelStrategyNewCmd* DeleteStrategies(const std::set<int>&, Observer*) override {
        return nullptr;
    }
    std::map<int, qvEngine::SStrategyInfo*> GetStrategies(int) override { return strategies; }
    qvEngine::SStrategyInfo* GetStrategy(int) override { return nullptr; }
    void SetStrategy(qvEngine::SStrategyInfo*) override {}
    void RemoveStrategies(const std::set<int>&) override {}
    void RemoveStrategy(int) override {}
    CQryStrategyNewCmd* QueryUsersStrategies(const std::set<int>&, Observer*) override {
        return nullptr;
    }
    int QueryStrategies(int, Observer* observer) override {
        queries.push_back(observer);
        return query_result;
    }
    int QuerySpcStrategies(int, Observer*) override { return 2; }
    int QueryTraceMarket(const std::list<qvEngine::STracePeakQuery>&, Observer*) override {
        return 2;
    }
    qvEngine::StrategyAlertMap& GetStrategyAlerts() override { return alerts; }
    int QueryStrategyAlerts(const std::set<int>& ids, Observer*) override {
        alert_queries.push_back(ids);
        return 2;
    }
    int SetStrategyAlert(const qvEngine::SStrategyAlert&, Observer*) override { return 2; }
    int DelStrategyAlerts(const std::set<int>&, Observer*) override { return 2; }
    void OnStrategyExecuted(int) override {}
    void QueryTracePeak(int) override {}
    void NotifyLinkedStrategies(int) override {}
    void AddTradeSyncObserver(qvEngine::ITradeSyncObserver* observer, unsigned kinds) override {
        registered.emplace_back(observer, kinds);
    }
    void RemoveTradeSyncObserver(qvEngine::ITradeSyncObserver*, unsigned) override {}

    std::map<int, qvEngine::SStrategyInfo*> strategies;  // of every user
    std::vector<std::set<int>> alert_queries;
    int query_result = 2;
    std::vector<Observer*> queries;  // the observers of QueryStrategies, in order
    std::vector<std::pair<qvEngine::ITradeSyncObserver*, unsigned>> registered;
    qvEngine::StrategyAlertMap alerts;
};

class FakeClientMisc : public qvClientMisc {
public:
    void Init() override {}
    void Release() override {}
    qvEngine::SUeser* GetUserProfile() override { return &profile; }
    int QueryUserProfile(qvEngine::IFeedbackObserver*) override { return 2; }
    int QueryProfileAndTags(qvEngine::IObserver* observer) override {
        profile_observer = observer;
        return profile_result;
    }
    int JoinMatch(int, qvEngine::IFeedbackObserver*) override { return 2; }
    int QueryMatching(qvEngine::IFeedbackObserver*) override { return 2; }
    int QueryTag1Names(qvEngine::IFeedbackObserver*) override { return 2; }
    int QueryTag2Names(qvEngine::IFeedbackObserver*) override { return 2; }
    TagNames* GetTag1Names() override { return nullptr; }
    TagNames* GetTag2Names() override { return nullptr; }
    ClientMsgList* GetClientMsgList() override { return nullptr; }

    qvEngine::SUeser profile;
    int profile_result = 2;
    qvEngine::IObserver* profile_observer = nullptr;
};

}  // namespace tradekit_test
