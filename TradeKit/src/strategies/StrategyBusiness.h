// The library-wide strategy object: it runs the strategy query of the log-in, queries the alerts
// of the system strategies, reports refused alert changes, keeps the position strategies of the
// logged-in user pruned and keeps the peaks of their trailing legs up to date (asked of the
// gateway on a 2000 ms timer, raised by the quotes in between). The timer runs while a leg needs a
// peak or waits for one; a failed query is asked again at a later tick, the user hears once of a
// leg whose peak could not be had, and the timer starts again after a trade re-authentication.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "TradeKit/TradeData.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/RefObj.h"
#include "qvEngine/SafObj.h"

struct PositionLegs;

namespace tradeKit {

class StrategyBusiness final : public qvEngine::IFeedbackObserver,
                               public ISyncInfoListener,
                               public qvEngine::TimerObserver,
                               public qvEngine::IRealTimeMarketsObserver,
                               public qvEngine::MsgObserver {
public:
    // Period of the peak timer.
    static constexpr unsigned kPeakPeriodMs = 2000;

    StrategyBusiness() = default;
    StrategyBusiness(const StrategyBusiness&) = delete;
    StrategyBusiness& operator=(const StrategyBusiness&) = delete;
    // The peak timer stops; the listener base detaches and deletes the sync observers made for it.
    ~StrategyBusiness() override;

    // Registers with the trader node (strategies, positions, finished orders), with the strategy
    // node (its strategy changes), with the market node (ticks) and for the trade link's messages
    // (re-authentication).
    void Register();

    // The strategy query of the logged-in user; `observer` (held weakly) hears "获取策略..." now
    // and the outcome when this query's answer comes (the answer of an earlier query never
    // reaches it).
    void QuerySysStrategies(qvEngine::ILoadingObserver* observer);

    // Removes the logged-in user's position strategies whose position and order are gone.
    void PrunePositionStrategies();
    // Asks the peaks of the trailing legs that need one (also those whose last query failed,
    // telling the user of each such leg once); stops the timer when no leg needs or waits for one.
    void RequestPeaks();
    // Asks the alerts of the logged-in user's system strategies that carry alerts.
    void QueryAlerts();

    unsigned PeakTimer() const { return peak_timer_; }

    void Update(FeedbackParam* feedback) override;
    void OnSyncInfo(int kind) override;
    void OnTimer(unsigned timerId) override;
    void Update(std::vector<qvEngine::RefPtr<SMarketInfo>>& ticks) override;
    // LINK_REAUTHED of the trade link starts the peak timer.
    int OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    using qvEngine::IFeedbackObserver::Update;

private:
    void StartPeakTimer();
    void TellFailedPeakOnce(const PositionLegs& entry, bool takeProfit);
    void StopPeakTimer();
    // The observer of the last strategy query (each query's answer goes to its own).
    qvEngine::ILoadingObserver* loading_observer_ = nullptr;
    unsigned peak_timer_ = 0;
    std::set<std::string> failures_told_;  // the legs whose failed peak the user heard of
};

// Makes the library's strategy object when it does not exist and registers it with the nodes
// (InitModule); destroyed by ExitModule, which takes it off the market node first.
void CreateStrategyBusiness();
StrategyBusiness* StrategyBusinessIfCreated();
void DestroyStrategyBusiness();

}  // namespace tradeKit
