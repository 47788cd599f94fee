#include "market/RTMarketStub.h"

#include <cstring>
#include <utility>

#include "TradeKit/TradeData.h"
#include "nodes/Nodes.h"
#include "qvEngine/Check.h"
#include "qvEngine/Log.h"
#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/nodes/qvTrader.h"
#include "qvEngine/records/RecordLists.h"
#include "qvEngine/trade/TraderTypes.h"

namespace tradeKit {

namespace {

constexpr unsigned kMessages[] = {MSG_MARKET_SUBSCRIBE, MSG_MARKET_UNSUBSCRIBE, MSG_MARKET_RECENT,
                                  MSG_MARKET_TICK};

// The library's requester of an account's position instruments (wraps like the unsigned sum).
int PositionRequester(int account) {
    return static_cast<int>(static_cast<unsigned>(account) + 4u);
}

}  // namespace

RTMarketStub::RTMarketStub(qvEngine::MessageMgr* manager) : manager_(manager) {}

RTMarketStub::~RTMarketStub() {
    Unregister();
    if (flush_timer_ != 0) {
        manager_->StopTimer(flush_timer_);
    }
}

void RTMarketStub::Register() {
    if (registered_) {
        return;
    }
    registered_ = true;
    if (qvTrader* trader = TraderNode("RTMarketStub")) {
        trader->AddTradeSyncObserver(this, TRADE_SYNC_POSITION);
    }
    for (unsigned msg : kMessages) {
        manager_->Reg(this, msg);
    }
}

void RTMarketStub::Unregister() {
    if (!registered_) {
        return;
    }
    registered_ = false;
    if (qvTrader* trader = qvGetNode<qvTrader>(NODE_TRADER)) {
        trader->RemoveTradeSyncObserver(this, TRADE_SYNC_POSITION);
    }
    manager_->UnReg(this);
}

void RTMarketStub::Subscribe(int requester, const IdSet& ids) {
    auto flags = requester_flags_.find(requester);
    const bool append = flags != requester_flags_.end() && (flags->second & SUB_APPEND) != 0;
    IdSet after = ids;
    if (append) {
        auto current = requests_.find(requester);
        if (current != requests_.end()) {
            after.insert(current->second.begin(), current->second.end());
        }
    }
    ChangeSet(requester, std::move(after));
}

void RTMarketStub::Unsubscribe(int requester, const IdSet& ids) {
    IdSet after = requests_[requester];
    for (const std::string& id : ids) {
        after.erase(id);
    }
    ChangeSet(requester, std::move(after));
}

void RTMarketStub::UnsubscribeAll(int requester) {
    auto current = requests_.find(requester);
    if (current == requests_.end() || current->second.empty()) {
        return;
    }
    const IdSet all = current->second;
    Unsubscribe(requester, all);
}

unsigned long RTMarketStub::SetSubMarketFlag(unsigned long requester, unsigned long flag) {
    const int key = static_cast<int>(requester);
    if (key < 0) {
        requester_flags_.clear();
        return 0;
    }
    unsigned long& word = requester_flags_[key];
    return std::exchange(word, flag);
}

void RTMarketStub::ResubscribeAll() {
    pending_subscribe_.clear();
    for (const auto& [id, count] : wanted_by_) {
        QV_DCHECK(count > 0);
        pending_subscribe_.insert(id);
    }
    Flush();
}

void RTMarketStub::ChangeSet(int requester, IdSet after) {
    IdSet& before = requests_[requester];
    // One walk over both ordered sets: ids only in `before` lose a requester, ids only in `after`
    // gain one.
    auto b = before.begin();
    auto a = after.begin();
    while (b != before.end() || a != after.end()) {
        if (a == after.end() || (b != before.end() && *b < *a)) {
            Unwanted(*b++);
        } else if (b == before.end() || *a < *b) {
            Wanted(*a++);
        } else {
            ++a;
            ++b;
        }
    }
    before = std::move(after);
    if (!pending_subscribe_.empty() || !pending_unsubscribe_.empty()) {
        ArmTimer();
    }
}

void RTMarketStub::Wanted(const std::string& id) {
    if (++wanted_by_[id] == 1) {
        pending_unsubscribe_.erase(id);
        pending_subscribe_.insert(id);
    }
}

void RTMarketStub::Unwanted(const std::string& id) {
    auto it = wanted_by_.find(id);
    QV_DCHECK(it != wanted_by_.end() && it->second > 0);
    if (it == wanted_by_.end() || --it->second > 0) {
        return;
    }
    wanted_by_.erase(it);
    pending_subscribe_.erase(id);
    pending_unsubscribe_.insert(id);
}

void RTMarketStub::ArmTimer() {
    // The first unsent change starts the second; later ones join it. Restarting it at every
    // change would hold a change back for as long as changes keep coming (a position notice
    // that changes nothing comes with every return).
    if (flush_timer_ == 0) {
        flush_timer_ = manager_->StartTimer(this, kFlushDelayMs);
    }
}

void RTMarketStub::OnTimer(unsigned timerId) {
    manager_->StopTimer(timerId);
    if (timerId != flush_timer_) {
        return;
    }
    flush_timer_ = 0;
    Flush();
}

void RTMarketStub::Flush() {
    if (pending_subscribe_.empty() && pending_unsubscribe_.empty()) {
        return;
    }
    qvMarket* market = MarketNode("RTMarketStub");
    if (market == nullptr) {
        return;  // kept for the next flush
    }
    // Taken first: the market node may call back into the keeper.
    const IdSet unsubscribe = std::exchange(pending_unsubscribe_, {});
    const IdSet subscribe = std::exchange(pending_subscribe_, {});
    if (!unsubscribe.empty()) {
        market->UnSubscribeMarket(unsubscribe);
    }
    if (!subscribe.empty()) {
        market->QueryRecentMarkets(subscribe, kRecentTickCount);
        market->SubscribeMarket(subscribe);
    }
}

void RTMarketStub::TickStep() {
    qvMarket* market = MarketNode("RTMarketStub");
    if (market == nullptr) {
        return;
    }
    market->Lock(-1);
    market->ApplyMarketInfos();
    if (qvTrader* trader = TraderNode("RTMarketStub")) {
        trader->CalcUserCapital(UserId());
    }
    market->NotifyRealTimeMarkets();
    market->Unlock();
}

int RTMarketStub::OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) {
    const int requester = static_cast<int>(wParam);
    switch (msg) {
        case MSG_MARKET_SUBSCRIBE: {
            const char* text = reinterpret_cast<const char*>(lParam);
            if (text == nullptr) {
                qvEngine::CLog::instance()->Error("[TradeKit ] [订阅行情: 合约为空, 已忽略]");
                break;
            }
            const size_t length = strnlen(text, kMaxMessageIdLength + 1);
            if (length > kMaxMessageIdLength) {
                qvEngine::CLog::instance()->Error("[TradeKit ] [订阅行情: 合约过长, 已忽略]");
                break;
            }
            // Copied at once: nothing later reads the poster's memory.
            Subscribe(requester, {std::string(text, length)});
            break;
        }
        case MSG_MARKET_UNSUBSCRIBE:
            UnsubscribeAll(requester);
            break;
        case MSG_MARKET_RECENT:
            if (wParam != 0) {
                TickStep();
            }
            break;
        case MSG_MARKET_TICK:
            TickStep();
            break;
        default:
            break;
    }
    return 1;
}

void RTMarketStub::Update(unsigned long kinds, int account) {
    if ((kinds & TRADE_SYNC_POSITION) == 0) {
        return;
    }
    qvTrader* trader = TraderNode("RTMarketStub");
    if (trader == nullptr) {
        return;
    }
    IdSet ids;
    const qvEngine::PositionInfos& positions = trader->GetPositionInfos(account);
    for (int i = 0; i < positions.GetCount(); ++i) {
        if (const qvEngine::SPositionInfo* position = positions.GetAt(i)) {
            ids.insert(position->Pos.InstrumentId);
        }
    }
    Subscribe(PositionRequester(account), ids);
}

}  // namespace tradeKit
