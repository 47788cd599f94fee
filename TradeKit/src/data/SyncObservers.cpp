#include "data/SyncObservers.h"

#include <utility>

#include "TradeKit/OrderEntry.h"
#include "TradeKit/TradeData.h"
#include "nodes/Nodes.h"
#include "qvEngine/nodes/qvStrategy.h"
#include "qvEngine/nodes/qvTrader.h"
#include "qvEngine/trade/TraderTypes.h"

namespace tradeKit {

ISyncInfoListener::~ISyncInfoListener() = default;

namespace data {

namespace {

// Public kind and trader kind, in the order the listener hears them.
constexpr std::pair<int, unsigned> kKinds[] = {
    {kTradeInfoCapital, TRADE_SYNC_CAPITAL},
    {kTradeInfoPosition, TRADE_SYNC_POSITION},
    {kTradeInfoOrder, TRADE_SYNC_SUBMIT},
    {kTradeInfoOrderEnd, TRADE_SYNC_SUBMIT_END},
    {kTradeInfoDeal, TRADE_SYNC_TRADED},
    {kTradeInfoStrategy, TRADE_SYNC_STRATEGY},
    {kTradeInfoStrategyNode, TRADE_SYNC_STRATEGY_ALERT},
};

}  // namespace

SyncFailureObserver& SyncObserver() {
    static SyncFailureObserver observer;
    return observer;
}

unsigned TraderKinds(unsigned publicMask) {
    unsigned kinds = 0;
    for (const auto& [publicKind, traderKind] : kKinds) {
        if (publicKind != kTradeInfoStrategyNode &&
            (publicMask & static_cast<unsigned>(publicKind)) != 0) {
            kinds |= traderKind;
        }
    }
    return kinds;
}

unsigned StrategyKinds(unsigned publicMask) {
    unsigned kinds = 0;
    if ((publicMask & kTradeInfoStrategy) != 0) {
        kinds |= TRADE_SYNC_STRATEGY;
    }
    if ((publicMask & kTradeInfoStrategyNode) != 0) {
        kinds |= TRADE_SYNC_STRATEGY_ALERT;
    }
    return kinds;
}

void ISyncObserverImp::Update(unsigned long kinds, int account) {
    qvTrader* trader = (kinds & (TRADE_SYNC_CAPITAL | TRADE_SYNC_POSITION)) != 0
                           ? TraderNode("CalcUserCapital")
                           : nullptr;
    if (trader != nullptr) {
        // A change of capital or of positions: the capital is recomputed from both (once is
        // enough when both changed).
        trader->CalcUserCapital(account);
    }
    if (listener_ == nullptr) {
        return;
    }
    for (const auto& [publicKind, traderKind] : kKinds) {
        if ((kinds & traderKind) != 0) {
            listener_->OnSyncInfo(publicKind);
        }
    }
}

std::string SyncFailureText(const FeedbackParam& feedback) {
    if (feedback.Error != 1) {
        return {};
    }
    const char* what = nullptr;
    switch (feedback.Code) {
        case 2012:
            what = "查询资金时,";
            break;
        case 2013:
            what = "查询委托时,";
            break;
        case 2041:
            what = "查询成交记录时,";
            break;
        case 2104:
            what = "查询划金记录时,";
            break;
        case 2195:
            what = "查询持仓时,";
            break;
        default:
            return {};
    }
    return std::string("同步数据出错, 原因:") + what + feedback.Text +
           "\r\n\r\n请再次同步数据或重新登录，若仍有问题请联系客服！";
}

void SyncFailureObserver::Update(FeedbackParam* feedback) {
    if (feedback == nullptr) {
        return;
    }
    const std::string text = SyncFailureText(*feedback);
    if (!text.empty()) {
        PushErrorPrompt(text.c_str());
    }
}

}  // namespace data

namespace {

// A new observer for the listener (owned through the listener's array), or null.
data::ISyncObserverImp* NewSyncObserver(ISyncInfoListener* listener) {
    auto* observer = new data::ISyncObserverImp(listener);
    if (listener != nullptr) {
        listener->addObserver(observer);
    }
    return observer;
}

}  // namespace

void Subscribe4TradeInfo(unsigned mask, ISyncInfoListener* listener) {
    if (const unsigned kinds = data::TraderKinds(mask); kinds != 0) {
        if (qvTrader* trader = TraderNode("Subscribe4TradeInfo")) {
            trader->AddTradeSyncObserver(NewSyncObserver(listener), kinds);
        }
    }
    if (const unsigned kinds = data::StrategyKinds(mask); kinds != 0) {
        if (auto* strategy =
                NodeOf<qvStrategy>(NODE_STRATEGY, "qvStrategy", "Subscribe4TradeInfo")) {
            strategy->AddTradeSyncObserver(NewSyncObserver(listener), kinds);
        }
    }
}

int Sync() {
    qvTrader* trader = TraderNode("Sync");
    if (trader != nullptr) {
        SUserSyncParam param;
        param.UserId = UserId();
        param.Flags = USER_DATA_CALC_CAPITAL;
        param.Mode = 1;
        trader->SyncUserData(&param, &data::SyncObserver());
    }
    return 1;
}

}  // namespace tradeKit
