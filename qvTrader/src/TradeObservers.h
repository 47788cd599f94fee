// The trader node's three observer lists: trade-sync observers with the bits each subscribed,
// return observers and order-log observers.
//
// Callers register plain pointers and remove them before the object goes away. The lists are the
// core library's weak observer lists, so a notification walks a snapshot: an observer may add or
// remove observers (itself included) from inside its Update; one removed during a walk is not
// called afterwards, and one destroyed without removing itself is skipped.
#pragma once

#include <map>

#include "qvEngine/ObserverInterfaces.h"

namespace qvtrader {

class TradeObservers {
public:
    void Add(qvEngine::ITradeSyncObserver* observer, unsigned flags);
    void Remove(qvEngine::ITradeSyncObserver* observer, unsigned flags);

    // Every subscribed sync observer gets (kinds, user), whatever bits it subscribed.
    void NotifySync(int user, unsigned kinds) const;
    void NotifyRtn(RtnSubmit* rtn) const;
    // false when no order-log observer is registered.
    bool NotifyOrderLog(qvEngine::SOrderLog& log) const;

    // The bits an observer subscribed; 0 when it has no entry.
    unsigned SyncBits(qvEngine::ITradeSyncObserver* observer) const;
    bool HasRtn(qvEngine::ITradeRtnObserver* observer) const;
    bool HasOrderLog(qvEngine::IOrderLogObserver* observer) const;

private:
    struct SyncEntry {
        qvEngine::RefPtr<qvEngine::RefBridge> Bridge;  // keeps the key's address from reuse
        unsigned Bits = 0;
    };

    std::map<qvEngine::RefBridge*, SyncEntry> sync_bits_;
    qvEngine::ISubject sync_;
    qvEngine::ISubject rtn_;
    qvEngine::ISubject order_log_;
};

}  // namespace qvtrader
