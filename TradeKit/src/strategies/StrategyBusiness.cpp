#include "strategies/StrategyBusiness.h"

#include <list>
#include <set>
#include <string>

#include "TradeKit/OrderEntry.h"
#include "data/SyncObservers.h"
#include "login/LoginTexts.h"
#include "nodes/Nodes.h"
#include "orders/OrderDesk.h"
#include "qvEngine/Log.h"
#include "qvEngine/MessageIds.h"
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

// Tells the log-in attempt's loading observer, while it lives.
void TellLoading(qvEngine::ILoadingObserver* observer,
                 const qvEngine::RefPtr<qvEngine::RefBridge>& ref,
                 const std::string& text,
                 int percent,
                 int finished) {
    if (observer == nullptr || !ref || ref->target() == nullptr) {
        return;
    }
    qvEngine::SLoadingInfo info{text, percent, finished};
    observer->Update(info);
}

// The answer of one strategy query: it reaches the log-in attempt that asked, never a later one
// (an attempt that was replaced may still have its query out). Held by the business as a
// listener holds its observers; gone after its answer.
class StrategyQueryAnswer final : public qvEngine::IFeedbackObserver {
public:
    StrategyQueryAnswer(StrategyBusiness& business, qvEngine::ILoadingObserver* loading)
        : business_(business),
          loading_(loading),
          loading_ref_(loading != nullptr ? loading->bridge() : nullptr) {}

    void Update(FeedbackParam* feedback) override {
        if (feedback == nullptr || feedback->Code != kQueryStrategiesCode) {
            return;
        }
        if (feedback->Error == 0 && feedback->As<qvEngine::QryStrategyParam>() != nullptr) {
            business_.PrunePositionStrategies();
            business_.RequestPeaks();
            business_.QueryAlerts();
            Tell("策略获取完毕", 100, 1);
        } else if (feedback->Error == 1) {
            Tell(kStrategyQueryFailedText + feedback->Text, 100, 0);
        } else {
            return;
        }
        delete this;
    }
    using qvEngine::IFeedbackObserver::Update;

    void Tell(const std::string& text, int percent, int finished) {
        TellLoading(loading_, loading_ref_, text, percent, finished);
    }

private:
    StrategyBusiness& business_;
    qvEngine::ILoadingObserver* loading_;
    qvEngine::RefPtr<qvEngine::RefBridge> loading_ref_;
};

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
    if (qvEngine::MessageMgr* manager = qvEngine::MessageMgr::Instance()) {
        manager->Reg(this, MSG_LINK_TRADE);
    }
}

int StrategyBusiness::OnMessage(unsigned msg, uintptr_t wParam, intptr_t /*lParam*/) {
    if (msg == MSG_LINK_TRADE && wParam == LINK_REAUTHED) {
        StartPeakTimer();
    }
    return 0;
}

void StrategyBusiness::QuerySysStrategies(qvEngine::ILoadingObserver* observer) {
    qvStrategy* strategy = StrategyNode("QuerySysStrategies");
    loading_observer_ = observer;
    auto* answer = new StrategyQueryAnswer(*this, observer);
    addObserver(answer);
    answer->Tell("获取策略...", 0, 0);
    const int sent =
        strategy != nullptr ? strategy->QueryStrategies(UserId(), answer) : CMD_RET_DISCONNECTED;
    // A query that did not go out is dropped and never answered: the observer hears it now.
    if (sent != CMD_RET_SENT) {
        answer->Tell(std::string(kStrategyQueryFailedText) + kQueryNotSentText, 100, 0);
        delete answer;
    }
}

void StrategyBusiness::Update(FeedbackParam* feedback) {
    if (feedback == nullptr) {
        return;
    }
    switch (feedback->Code) {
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
    bool waiting = false;  // a leg's query is still out: asked again at a later tick
    auto found = trader->GetWinlossStrategyMap().find(user);
    if (found != trader->GetWinlossStrategyMap().end()) {
        for (PositionLegs& entry : found->second) {
            if (trader->FindPositionInfo(user, entry.Key.Pos) == nullptr) {
                continue;
            }
            for (WinlossStrategy* leg : {entry.TakeProfit.get(), entry.StopLoss.get()}) {
                if (leg != nullptr && leg->Type == kTrailingLeg && leg->Triggered != 0 &&
                    leg->PeakState == kPeakAsking) {
                    waiting = true;
                }
                if (!NeedsPeak(leg)) {
                    continue;
                }
                if (leg->PeakState == kPeakFailed) {
                    TellFailedPeakOnce(entry, leg == entry.TakeProfit.get());
                }
                leg->PeakState = kPeakAsking;
                queue.push_back({user, entry.Key});
            }
        }
    }
    if (!queue.empty()) {
        trader->QueryStrategyPeaks(queue, nullptr);
    } else if (!waiting) {
        StopPeakTimer();
    }
}

void StrategyBusiness::TellFailedPeakOnce(const PositionLegs& entry, bool takeProfit) {
    const qvEngine::SPos& pos = entry.Key.Pos;
    const std::string key = pos.InstrumentId + "/" + std::to_string(pos.Direction) + "/" +
                            std::to_string(pos.Yesterday) + "/" + std::to_string(pos.Aim) + "/" +
                            entry.Key.OrderId + (takeProfit ? "/1" : "/2");
    if (!failures_told_.insert(key).second) {
        return;
    }
    std::string instrument = pos.InstrumentId;
    for (char& c : instrument) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    const std::string text = "获取移动止盈止损的峰值失败, 稍后将重新获取\n合约: " + instrument;
    PushErrorPrompt(text.c_str());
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
