#include "strategies/StrategyBusiness.h"

#include <list>
#include <set>
#include <string>

#include "TradeKit/OrderEntry.h"
#include "data/SyncObservers.h"
#include "host/Nodes.h"
#include "login/LoginTexts.h"
#include "orders/OrderDesk.h"
#include "qvEngine/Log.h"
#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/nodes/qvStrategy.h"
#include "qvEngine/nodes/qvTrader.h"
#include "qvEngine/records/WinlossStrategy.h"
#include "qvEngine/session/CommandTypes.h"
#include "qvEngine/trade/TraderTypes.h"
#include "qvStrategy/StrategyInfo.h"
#include "qvStrategy/StrategyResults.h"
#include "strategies/LegKinds.h"
#include "strategies/PeakUpkeep.h"

namespace tradeKit {

namespace {

constexpr int kQueryStrategiesCode = 4001;
constexpr char kQueryNotSentText[] = "与交易网关的连接可能已断开";
constexpr int kSetAlertCode = 4010;
constexpr int kDelAlertCode = 4011;
constexpr int kPeakCreated = 1;
constexpr int kPeakFailed = 3;
constexpr int kPeakAsking = 4;

bool HasOrder(qvTrader& trader, int user, const std::string& orderId) {
    const qvEngine::SubmitInfos& orders = trader.GetSubmitInfos(user);
    for (int i = 0; i < orders.GetCount(); ++i) {
        if (orders.GetAt(i)->Id == orderId) {
            return true;
        }
    }
    return false;
}

bool Keeps(qvTrader& trader, int user, const PositionLegs& entry) {
    const std::string& orderId = entry.Key.OrderId;
    if (const qvEngine::SPositionInfo* position = trader.FindPositionInfo(user, entry.Key.Pos)) {
        if (orderId.empty()) {
            return true;
        }
        for (const auto& lot : position->Details) {
            if (lot.OrderId == orderId) {
                return true;
            }
        }
    }
    return !orderId.empty() && HasOrder(trader, user, orderId);
}

// The leg needs a peak answer: it trails, has fired and none was asked or the last one failed.
bool NeedsPeak(const WinlossStrategy* leg) {
    return leg != nullptr && leg->Type == kTrailingLeg && leg->Triggered != 0 &&
           (leg->PeakState == kPeakCreated || leg->PeakState == kPeakFailed);
}

// The reason of a refused alert change: the feedback's text, else (a delete of several ids
// reports per id) each refused id's reason on a line of its own.
std::string AlertFailureText(FeedbackParam& feedback) {
    std::string text = feedback.Text;
    if (const auto* list = feedback.As<qvEngine::StrategyAlertParam>(); list && text.empty()) {
        for (const qvEngine::SAlertError& error : list->AlertErrors) {
            text += (text.empty() ? "" : "\n") + error.Text;
        }
    }
    return text;
}

}  // namespace

// The timer base stops the peak timer.
StrategyBusiness::~StrategyBusiness() = default;

void StrategyBusiness::Register() {
    if (qvTrader* trader = TraderNode("CreateStrategyBusiness")) {
        auto* observer = new data::ISyncObserverImp(this);
        addObserver(observer);
        trader->AddTradeSyncObserver(
            observer, TRADE_SYNC_SUBMIT_END | TRADE_SYNC_POSITION | TRADE_SYNC_STRATEGY);
    }
    if (qvStrategy* strategy = StrategyNode("CreateStrategyBusiness")) {
        auto* observer = new data::ISyncObserverImp(this);
        addObserver(observer);
        strategy->AddTradeSyncObserver(observer, TRADE_SYNC_STRATEGY);
    }
    if (qvMarket* market = MarketNode("CreateStrategyBusiness")) {
        market->AddRealTimeMarketsObserver(this);
    }
}

void StrategyBusiness::QuerySysStrategies(qvEngine::ILoadingObserver* observer) {
    qvStrategy* strategy = StrategyNode("QuerySysStrategies");
    const int sent =
        strategy != nullptr ? strategy->QueryStrategies(UserId(), this) : CMD_RET_DISCONNECTED;
    loading_observer_ = observer;
    loading_ref_ = observer != nullptr ? observer->bridge() : nullptr;
    TellLoading("获取策略...", 0, 0);
    // A query that did not go out is dropped and never answered: the observer hears it now.
    if (sent != CMD_RET_SENT) {
        TellLoading(std::string(kStrategyQueryFailedText) + kQueryNotSentText, 100, 0);
    }
}

void StrategyBusiness::TellLoading(const std::string& text, int percent, int finished) {
    if (loading_observer_ == nullptr || !loading_ref_ || loading_ref_->target() == nullptr) {
        return;
    }
    qvEngine::SLoadingInfo info{text, percent, finished};
    loading_observer_->Update(info);
}

void StrategyBusiness::Update(FeedbackParam* feedback) {
    if (feedback == nullptr) {
        return;
    }
    switch (feedback->Code) {
        case kQueryStrategiesCode:
            if (feedback->Error == 0 && feedback->As<qvEngine::QryStrategyParam>() != nullptr) {
                PrunePositionStrategies();
                RequestPeaks();
                QueryAlerts();
                TellLoading("策略获取完毕", 100, 1);
            } else if (feedback->Error == 1) {
                TellLoading(kStrategyQueryFailedText + feedback->Text, 100, 0);
            }
            break;
        case kSetAlertCode:
        case kDelAlertCode:
            if (feedback->Error == 1) {
                const std::string text =
                    std::string(feedback->Code == kSetAlertCode ? "设置策略预警失败, 原因:\n"
                                                                : "删除策略预警失败, 原因:\n") +
                    AlertFailureText(*feedback);
                PushErrorPrompt(text.c_str());
            }
            break;
        default:
            break;
    }
}

void StrategyBusiness::QueryAlerts() {
    qvStrategy* strategy = StrategyNode("QueryStrategyAlerts");
    if (strategy == nullptr) {
        return;
    }
    std::set<int> ids;
    for (const auto& [sid, info] : strategy->GetStrategies(UserId())) {
        if (info != nullptr && (info->Type == qvEngine::ST_POSITION_STOP_LOSS ||
                                info->Type == qvEngine::ST_SYS_TRACE_STOP_WIN ||
                                info->Type == qvEngine::ST_SYS_TRACE_STOP_LOSS)) {
            ids.insert(sid);
        }
    }
    if (!ids.empty()) {
        strategy->QueryStrategyAlerts(ids, nullptr);
    }
}

void StrategyBusiness::PrunePositionStrategies() {
    qvTrader* trader = TraderNode("PrunePositionStrategies");
    if (trader == nullptr) {
        return;
    }
    const int user = UserId();
    auto found = trader->GetWinlossStrategyMap().find(user);
    if (found == trader->GetWinlossStrategyMap().end()) {
        return;
    }
    found->second.remove_if(
        [&](const PositionLegs& entry) { return !Keeps(*trader, user, entry); });
}

void StrategyBusiness::RequestPeaks() {
    qvTrader* trader = TraderNode("QueryStrategyPeaks");
    if (trader == nullptr) {
        return;
    }
    const int user = UserId();
    std::list<SStrategyPeakKey> queue;
    auto found = trader->GetWinlossStrategyMap().find(user);
    if (found != trader->GetWinlossStrategyMap().end()) {
        for (PositionLegs& entry : found->second) {
            for (WinlossStrategy* leg : {entry.TakeProfit.get(), entry.StopLoss.get()}) {
                if (NeedsPeak(leg) && trader->FindPositionInfo(user, entry.Key.Pos) != nullptr) {
                    leg->PeakState = kPeakAsking;
                    queue.push_back({user, entry.Key});
                }
            }
        }
    }
    if (!queue.empty()) {
        trader->QueryStrategyPeaks(queue, nullptr);
    } else {
        StopPeakTimer();
    }
}

void StrategyBusiness::OnSyncInfo(int kind) {
    if (kind == kTradeInfoStrategy) {
        StartPeakTimer();
    } else if (kind == kTradeInfoPosition) {
        PrunePositionStrategies();
        StartPeakTimer();
    }
}

void StrategyBusiness::OnTimer(unsigned timerId) {
    if (timerId == peak_timer_) {
        RequestPeaks();
    }
}

void StrategyBusiness::Update(std::vector<qvEngine::RefPtr<SMarketInfo>>& ticks) {
    // Runs under the market node's data lock: nothing here calls the market node.
    const PriceRanges ranges = BatchRanges(ticks);
    if (ranges.empty()) {
        return;
    }
    qvTrader* trader = qvGetNode<qvTrader>(NODE_TRADER);
    if (trader == nullptr) {
        return;
    }
    auto found = trader->GetWinlossStrategyMap().find(UserId());
    if (found != trader->GetWinlossStrategyMap().end()) {
        RaisePeaks(ranges, found->second, TheOrderDesk().ServerTime());
    }
}

void StrategyBusiness::StartPeakTimer() {
    if (peak_timer_ == 0) {
        peak_timer_ = qvEngine::MessageMgr::Instance()->StartTimer(this, kPeakPeriodMs);
    }
}

void StrategyBusiness::StopPeakTimer() {
    if (peak_timer_ != 0) {
        if (qvEngine::MessageMgr* manager = qvEngine::MessageMgr::Instance()) {
            manager->StopTimer(peak_timer_);
        }
        peak_timer_ = 0;
    }
}

}  // namespace tradeKit
