// The observers behind Subscribe4TradeInfo and Sync.
#pragma once

#include <string>

#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/session/FeedbackParam.h"

namespace tradeKit {

class ISyncInfoListener;

namespace data {

// The trader-node kinds and the strategy-node kinds that the public kinds of the mask stand for.
unsigned TraderKinds(unsigned publicMask);
unsigned StrategyKinds(unsigned publicMask);

// One registration of Subscribe4TradeInfo: recomputes the capital on capital and position
// changes, then tells the listener each public kind of the notice.
class ISyncObserverImp : public qvEngine::ITradeSyncObserver {
public:
    explicit ISyncObserverImp(ISyncInfoListener* listener) : listener_(listener) {}
    void Update(unsigned long kinds, int account) override;
    using qvEngine::ITradeSyncObserver::Update;

private:
    ISyncInfoListener* listener_;
};

// The prompt for a failed synchronisation query, or empty when the feedback is no such failure.
std::string SyncFailureText(const FeedbackParam& feedback);

// The library-wide observer of Sync: prompts the failures of the capital reload.
class SyncFailureObserver : public qvEngine::IFeedbackObserver {
public:
    void Update(FeedbackParam* feedback) override;
    using qvEngine::IFeedbackObserver::Update;
};

// The one observer that every Sync call hands to the trader node.
SyncFailureObserver& SyncObserver();

}  // namespace data
}  // namespace tradeKit
