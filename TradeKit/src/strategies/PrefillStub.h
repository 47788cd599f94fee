// The library-wide observer of conditional orders: the copy GetServerPrefills hands out, the
// registered listeners, told when the trader node reports a change of the user's conditional
// orders, and the observer of the orders the library sends for them (their refusal texts go to
// the error prompt).
#pragma once

#include <list>
#include <vector>

#include "TradeKit/Strategies.h"
#include "qvEngine/ObserverInterfaces.h"

namespace tradeKit {

class PrefillStub final : public qvEngine::IBasicStrObserver, public qvEngine::ITradeSyncObserver {
public:
    std::list<qvEngine::Prefill>& Prefills() { return prefills_; }
    void Subscribe(PrefillListener* listener);
    void Unsubscribe(PrefillListener* listener);

    void Update(const std::string& text) override;
    void Update(unsigned long kinds, int account) override;
    using qvEngine::IObserver::Update;

private:
    std::list<qvEngine::Prefill> prefills_;
    std::vector<PrefillListener*> listeners_;
};

// Created on first use; lives until the library is unloaded.
PrefillStub& ThePrefillStub();

}  // namespace tradeKit
