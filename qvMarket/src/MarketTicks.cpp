// Pending ticks, the data lock, the real-time and K-data observers and the deal-history books.
#include "MarketNode.h"
#include "hostLib/DealInfo.h"
#include "hostLib/LocalDB.h"
#include "quotes/TickStore.h"
#include "qvEngine/Log.h"

namespace {

template <typename X>
X* LiveAs(const qvEngine::RefPtr<qvEngine::RefBridge>& bridge) {
    return bridge ? dynamic_cast<X*>(bridge->target()) : nullptr;
}

}  // namespace

void market::TellKdata(qvEngine::IKdataObserver& observer,
                       std::vector<qvEngine::RefPtr<SKLineData>>& bars,
                       int code,
                       int failed) {
    if (auto* keyed = dynamic_cast<qvEngine::IKdataNotifyObserver*>(&observer)) {
        keyed->Failed = failed;
    }
    observer.Update(bars, code);
}

void qvMarketImpl::AddMarketInfos(const std::vector<qvEngine::RefPtr<SMarketInfo>>& ticks) {
    std::lock_guard<market::CDataLock> hold(lock_);
    pending_.insert(pending_.end(), ticks.begin(), ticks.end());
}

void qvMarketImpl::Lock(int) {
    lock_.lock();
}

void qvMarketImpl::Unlock() {
    lock_.unlock();
}

void qvMarketImpl::ApplyMarketInfos() {
    for (const qvEngine::RefPtr<SMarketInfo>& tick : pending_) {
        if (!tick) {
            continue;
        }
        FeedKLineSeries(*tick);
        if (tick->Type != MARKET_INFO_REALTIME && tick->Type != MARKET_INFO_RECENT) {
            continue;
        }
        auto it = subscribed_.find(tick->Code);
        if (it == subscribed_.end() || !it->second) {
            continue;
        }
        SInstrument& in = *it->second;
        const SMarketInfo* last = in.LastTick.get();
        const bool replace = last == nullptr || last->Type != MARKET_INFO_REALTIME ||
                             tick->Type == MARKET_INFO_REALTIME || tick->Time >= last->Time;
        if (!replace) {
            continue;
        }
        in.LastTick = tick;
        in.OpenPrice = tick->OpenPrice;
        in.PreClosePrice = tick->PreClosePrice;
        in.PreSettlementPrice = tick->PreSettlementPrice;
        in.UpperLimitPrice = tick->UpperLimitPrice;
        in.LowerLimitPrice = tick->LowerLimitPrice;
    }
}

void qvMarketImpl::NotifyRealTimeMarkets() {
    // The list is handed over first: an observer that adds ticks adds them for the next round.
    std::vector<qvEngine::RefPtr<SMarketInfo>> ticks;
    ticks.swap(pending_);
    FlushQuoteLog();
    ticks_->Message.OnTaken();
    ticks_->PendingAt.clear();
    ticks_->PendingIndexed = false;
    if (ticks_->Replaced != 0) {
        qvEngine::CLog::instance()->Error("[Market ] [待处理行情过多, %llu笔被同合约的新行情取代]",
                                          static_cast<unsigned long long>(ticks_->Replaced));
        replaced_total_ += ticks_->Replaced;
        ticks_->Replaced = 0;
    }
    const Bridges observers = realtime_observers_;
    for (const auto& bridge : observers) {
        if (auto* observer = LiveAs<qvEngine::IRealTimeMarketsObserver>(bridge)) {
            observer->Update(ticks);
        }
    }
    // What nobody kept serves the next quotes, and the list's room the next pending list.
    ticks_->TakeBack(ticks);
    ticks.clear();
    if (pending_.empty()) {
        pending_.swap(ticks);
    }
}

void qvMarketImpl::AddRealTimeMarketsObserver(qvEngine::IRealTimeMarketsObserver* observer) {
    if (observer != nullptr) {
        realtime_observers_.emplace_back(observer->bridge());
    }
}

void qvMarketImpl::RemoveRealTimeMarketsObserver(qvEngine::IRealTimeMarketsObserver* observer) {
    if (observer == nullptr) {
        return;
    }
    std::erase_if(realtime_observers_, [&](const qvEngine::RefPtr<qvEngine::RefBridge>& bridge) {
        return bridge.get() == observer->bridge() || bridge->target() == nullptr;
    });
}

void qvMarketImpl::AddKdataObserver(qvEngine::IKdataObserver* observer) {
    if (observer != nullptr) {
        kdata_observers_.emplace(observer->bridge(), observer->bridge());
    }
}

void qvMarketImpl::RemoveKdataObserver(qvEngine::IKdataObserver* observer) {
    if (observer != nullptr) {
        kdata_observers_.erase(observer->bridge());
    }
}

size_t qvMarketImpl::KdataObserverCount() const {
    size_t live = 0;
    for (const auto& entry : kdata_observers_) {
        live += entry.second->target() != nullptr ? 1 : 0;
    }
    return live;
}

void qvMarketImpl::DispatchKdata(std::vector<qvEngine::RefPtr<SKLineData>>* bars,
                                 SKLineResult result) {
    std::vector<qvEngine::RefPtr<SKLineData>> none;
    std::vector<qvEngine::RefPtr<SKLineData>>& list = bars != nullptr ? *bars : none;
    if (!list.empty()) {
        auto series = klines_.find(result.Key);
        if (series != klines_.end()) {
            qvEngine::RefPtr<market::CKLineData> hold = series->second;  // the map may change
            hold->Update(list, result);
        }
    }
    // Observers are collected first: one may remove itself or others while it is told.
    std::vector<qvEngine::RefPtr<qvEngine::RefBridge>> matching;
    for (auto it = kdata_observers_.begin(); it != kdata_observers_.end();) {
        auto* key = LiveAs<qvEngine::IKdataNotifyObserver>(it->second);
        if (it->second->target() == nullptr) {
            it = kdata_observers_.erase(it);  // destroyed without being removed
            continue;
        }
        if (key != nullptr && key->Flags == 1 && key->Kind == result.Key.Kind &&
            key->Code == result.Key.Code) {
            matching.push_back(it->second);
        }
        ++it;
    }
    for (const auto& bridge : matching) {
        if (auto* observer = LiveAs<qvEngine::IKdataObserver>(bridge)) {
            market::TellKdata(*observer, list, result.Code, result.Failed);
        }
    }
}

void qvMarketImpl::AddDealMarketData(const std::string& code,
                                     const std::vector<qvEngine::RefPtr<SDealInfo>>& deals) {
    std::vector<qvEngine::RefPtr<SDealInfo>>& buffer = deal_buffers_[code];
    buffer.insert(buffer.end(), deals.begin(), deals.end());
}

void qvMarketImpl::StoreDealMarketData(const std::string& code) {
    StoreDeals(code);
}

bool qvMarketImpl::StoreDeals(const std::string& code) {
    auto it = deal_buffers_.find(code);
    if (it == deal_buffers_.end() || it->second.empty()) {
        return true;
    }
    // The buffer is emptied either way: a failed day is fetched again, and its deals with it.
    std::vector<qvEngine::RefPtr<SDealInfo>> deals;
    deals.swap(it->second);
    return hostLib::CLocalDB::StoreDealMarketData(code, deals) == 1;
}

void qvMarketImpl::AddStoredDealDates(const std::string& code,
                                      const std::set<unsigned long>& days) {
    stored_days_[code].insert(days.begin(), days.end());
}
