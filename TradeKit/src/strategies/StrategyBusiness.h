// The library-wide strategy object: it runs the strategy query of the log-in, queries the alerts
// of the system strategies, reports refused alert changes, keeps the position strategies of the
// logged-in user pruned and keeps the peaks of their trailing legs up to date (asked of the
// gateway on a 2000 ms timer, raised by the quotes in between).
#pragma once

#include <vector>

#include "TradeKit/TradeData.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/RefObj.h"
#include "qvEngine/SafObj.h"

namespace tradeKit {

class StrategyBusiness final : public qvEngine::IFeedbackObserver,
                               public ISyncInfoListener,
                               public qvEngine::TimerObserver,
                               public qvEngine::IRealTimeMarketsObserver {
public:
    // Period of the peak timer.
    static constexpr unsigned kPeakPeriodMs = 2000;

    StrategyBusiness() = default;
    StrategyBusiness(const StrategyBusiness&) = delete;
    StrategyBusiness& operator=(const StrategyBusiness&) = delete;
    // The peak timer stops; the listener base detaches and deletes the sync observers made for it.
    ~StrategyBusiness() override;

    // Registers with the trader node (strategies, positions, finished orders), with the strategy
    // node (its strategy changes) and with the market node (ticks).
    void Register();

    // The strategy query of the logged-in user; `observer` (held weakly) hears "获取策略..." now
    // and the outcome when the answer comes.
    void QuerySysStrategies(qvEngine::ILoadingObserver* observer);

    // Removes the logged-in user's position strategies whose position and order are gone.
    void PrunePositionStrategies();
    // Asks the peaks of the trailing legs that need one; stops the timer when none does.
    void RequestPeaks();
    // Asks the alerts of the logged-in user's system strategies that carry alerts.
    void QueryAlerts();

    unsigned PeakTimer() const { return peak_timer_; }

    void Update(FeedbackParam* feedback) override;
    void OnSyncInfo(int kind) override;
    void OnTimer(unsigned timerId) override;
    void Update(std::vector<qvEngine::RefPtr<SMarketInfo>>& ticks) override;
    using qvEngine::IFeedbackObserver::Update;

private:
    void StartPeakTimer();
    void StopPeakTimer();
    void TellLoading(const std::string& text, int percent, int finished);

    qvEngine::ILoadingObserver* loading_observer_ = nullptr;
    qvEngine::RefPtr<qvEngine::RefBridge> loading_ref_;  // empty once the observer is gone
    unsigned peak_timer_ = 0;
};

}  // namespace tradeKit
