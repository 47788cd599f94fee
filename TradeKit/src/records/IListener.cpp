#include "TradeKit/records/IListener.h"

#include <utility>

#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/nodes/qvTrader.h"
#include "qvEngine/qvCore.h"

namespace tradeKit {

namespace {

// Every kind at once.
constexpr unsigned kAllSyncKinds = static_cast<unsigned>(-1);

}  // namespace

IListener::IListener() = default;

IListener::IListener(const IListener& other) : observers_(other.observers_) {}

IListener& IListener::operator=(const IListener& other) {
    if (this != &other) {
        // The observers held so far were made for this listener and would call it after it is
        // gone: they go as they would at its end.
        ReleaseObservers(std::exchange(observers_, other.observers_));
    }
    return *this;
}

IListener::~IListener() {
    ReleaseObservers(std::move(observers_));
}

void IListener::addObserver(qvEngine::IObserver* observer) {
    if (observer != nullptr) {
        observers_.emplace_back(observer->bridge());
    }
}

void IListener::ReleaseObservers(std::vector<qvEngine::RefPtr<qvEngine::RefBridge>> refs) {
    for (const qvEngine::RefPtr<qvEngine::RefBridge>& ref : refs) {
        // Read again for each entry: deleting one observer may have taken another with it.
        qvEngine::SafObj* target = ref->target();
        if (target == nullptr) {
            continue;
        }
        if (auto* sync = dynamic_cast<qvEngine::ITradeSyncObserver*>(target)) {
            if (qvTrader* trader = qvGetNode<qvTrader>(NODE_TRADER)) {
                trader->RemoveTradeSyncObserver(sync, kAllSyncKinds);
            }
            // The strategy node's interface has no removal yet; it joins here with that node.
        }
        delete target;
    }
}

}  // namespace tradeKit
