#include "TradeObservers.h"

#include "qvEngine/trade/TraderTypes.h"

namespace qvtrader {

namespace {
constexpr unsigned kListFlags = TRADE_SYNC_RTN | TRADE_SYNC_ORDER_LOG;
}  // namespace

void TradeObservers::Add(qvEngine::ITradeSyncObserver* observer, unsigned flags) {
    if (observer == nullptr) {
        return;
    }
    if ((flags & TRADE_SYNC_RTN) != 0) {
        if (auto* rtn = dynamic_cast<qvEngine::ITradeRtnObserver*>(observer)) {
            rtn_.addObserver(rtn);
        }
    }
    if ((flags & TRADE_SYNC_ORDER_LOG) != 0) {
        if (auto* log = dynamic_cast<qvEngine::IOrderLogObserver*>(observer)) {
            order_log_.addObserver(log);
        }
    }
    const unsigned bits = flags & ~kListFlags;
    if (bits == 0) {
        return;
    }
    // Entries of observers that died without leaving go now.
    std::erase_if(sync_bits_, [](const auto& entry) { return entry.first->target() == nullptr; });
    SyncEntry& entry = sync_bits_[observer->bridge()];
    entry.Bridge = observer->bridge();
    entry.Bits |= bits;
    sync_.addObserver(observer);
}

void TradeObservers::Remove(qvEngine::ITradeSyncObserver* observer, unsigned flags) {
    if (observer == nullptr) {
        return;
    }
    const auto it = sync_bits_.find(observer->bridge());
    if (it != sync_bits_.end()) {
        it->second.Bits &= ~flags;
        if (it->second.Bits == 0) {
            sync_bits_.erase(it);
            sync_.delObserver(observer);
        }
    }
    if ((flags & TRADE_SYNC_RTN) != 0) {
        if (auto* rtn = dynamic_cast<qvEngine::ITradeRtnObserver*>(observer)) {
            rtn_.delObserver(rtn);
        }
    }
    if ((flags & TRADE_SYNC_ORDER_LOG) != 0) {
        if (auto* log = dynamic_cast<qvEngine::IOrderLogObserver*>(observer)) {
            order_log_.delObserver(log);
        }
    }
}

void TradeObservers::NotifySync(int user, unsigned kinds) const {
    sync_.Notify<qvEngine::ITradeSyncObserver>([&](qvEngine::ITradeSyncObserver& observer) {
        // One removed by an earlier observer of this walk is not called.
        if (SyncBits(&observer) != 0) {
            observer.Update(kinds, user);
        }
    });
}

void TradeObservers::NotifyRtn(RtnSubmit* rtn) const {
    rtn_.Notify<qvEngine::ITradeRtnObserver>([&](qvEngine::ITradeRtnObserver& observer) {
        if (HasRtn(&observer)) {
            observer.Update(rtn);
        }
    });
}

bool TradeObservers::NotifyOrderLog(qvEngine::SOrderLog& log) const {
    if (order_log_.ObserversOf<qvEngine::IOrderLogObserver>().empty()) {
        return false;
    }
    order_log_.Notify<qvEngine::IOrderLogObserver>([&](qvEngine::IOrderLogObserver& observer) {
        if (HasOrderLog(&observer)) {
            observer.Update(log);
        }
    });
    return true;
}

unsigned TradeObservers::SyncBits(qvEngine::ITradeSyncObserver* observer) const {
    const auto it = sync_bits_.find(observer->bridge());
    return it == sync_bits_.end() ? 0 : it->second.Bits;
}

bool TradeObservers::HasRtn(qvEngine::ITradeRtnObserver* observer) const {
    return rtn_.hasObserver(observer) != 0;
}

bool TradeObservers::HasOrderLog(qvEngine::IOrderLogObserver* observer) const {
    return order_log_.hasObserver(observer) != 0;
}

}  // namespace qvtrader
