#include "orders/TradeListenerStub.h"

#include <iterator>

#include "TradeKit/OrderEntry.h"
#include "nodes/Nodes.h"
#include "orders/EntryFrame.h"
#include "orders/OrderDesk.h"
#include "orders/ReturnPrompt.h"
#include "qvEngine/Log.h"
#include "qvEngine/nodes/qvTrader.h"
#include "qvEngine/session/CommandTypes.h"
#include "qvEngine/trade/OrderRecords.h"
#include "qvEngine/trade/TraderTypes.h"

namespace tradeKit {

namespace {

bool StillWorking(int status) {
    return status == qvEngine::OS_SUBMITTED || status == qvEngine::OS_REPORTED ||
           status == qvEngine::OS_PENDING || status == qvEngine::OS_PART_TRADED ||
           status == qvEngine::OS_PROCESSING;
}

void LogEnded(const std::string& requestId, const char* why) {
    qvEngine::CLog::instance()->Report("[TradeKit ] [改单结束: %s, %s]", requestId.c_str(), why);
}

}  // namespace

void TradeListenerStub::Register() {
    if (returns_registered_) {
        return;
    }
    returns_registered_ = true;
    if (qvTrader* trader = TraderNode("TradeListenerStub")) {
        trader->AddTradeSyncObserver(this, TRADE_SYNC_RTN);
    }
}

void TradeListenerStub::Unregister() {
    if (!returns_registered_ && !registered_) {
        return;
    }
    if (qvTrader* trader = qvGetNode<qvTrader>(NODE_TRADER)) {
        trader->RemoveTradeSyncObserver(this, TRADE_SYNC_SUBMIT);
        trader->RemoveTradeSyncObserver(this, TRADE_SYNC_RTN);
    }
    returns_registered_ = false;
    registered_ = false;
}

bool TradeListenerStub::IsModifying(const std::string& requestId) const {
    for (const PendingModification& entry : pending_) {
        if (entry.RequestId == requestId) {
            return true;
        }
    }
    return false;
}

bool TradeListenerStub::AddModification(const std::string& requestId, int64_t price, int volume) {
    if (IsModifying(requestId)) {
        PushErrorPrompt(kModificationWaitingText);
        return false;
    }
    if (!registered_) {
        TheOrderDesk().AddTradeSyncObserver(this, TRADE_SYNC_SUBMIT | TRADE_SYNC_RTN);
        registered_ = true;
    }
    pending_.push_back({requestId, price, volume});
    if (SendCancel(requestId)) {
        return true;
    }
    // No cancellation went out, so none of this modification will come: the entry goes, and a
    // later cancellation of the order (cancel all, another cancel) places nothing.
    for (auto it = pending_.rbegin(); it != pending_.rend(); ++it) {
        if (it->RequestId == requestId) {
            LogEnded(requestId, "撤单未发出");
            pending_.erase(std::next(it).base());
            break;
        }
    }
    return true;
}

void TradeListenerStub::Update(const std::string& text) {
    PushErrorPrompt(text.c_str());
}

void TradeListenerStub::Update(RtnSubmit* rtn) {
    if (rtn == nullptr) {
        return;
    }
    const std::string prompt = ReturnPromptText(*rtn);
    if (!prompt.empty()) {
        PushErrorPrompt(prompt.c_str());
    }
    if (rtn->OrderStatus != qvEngine::OS_CANCEL_FAILED) {
        return;
    }
    // A refused cancellation ends the modification: a later plain cancel must not re-place.
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->RequestId == rtn->RequestId) {
            LogEnded(it->RequestId, "撤单失败");
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
}

void TradeListenerStub::Update(unsigned long kinds, int /*account*/) {
    if (resubmit_depth_ != 0 || (kinds & TRADE_SYNC_SUBMIT) == 0 || pending_.empty()) {
        return;
    }
    OrderDesk& desk = TheOrderDesk();
    const int investor = desk.InvestorId();
    // Taken out first: the submit below notifies again, and an entry is handled once.
    std::vector<PendingModification> waiting;
    std::vector<PendingModification> due;
    std::vector<qvEngine::RefPtr<qvEngine::SSubmitInfo>> cancelled;
    for (PendingModification& entry : pending_) {
        qvEngine::SSubmitInfo* order = desk.FindSubmitInfo(investor, entry.RequestId);
        if (order != nullptr && order->OrderStatus == qvEngine::OS_CANCELLED) {
            due.push_back(entry);
            cancelled.emplace_back(order);
        } else if (order != nullptr && StillWorking(order->OrderStatus)) {
            waiting.push_back(entry);
        } else {
            LogEnded(entry.RequestId, order == nullptr ? "委托已不存在" : "委托未被撤销");
        }
    }
    pending_ = std::move(waiting);
    for (size_t i = 0; i < due.size(); ++i) {
        const qvEngine::SSubmitInfo& old = *cancelled[i];
        qvEngine::RefPtr<qvEngine::SSubmitInfo> info = NewSubmit(investor);
        info->Pos = old.Pos;
        info->OffsetFlag = old.OffsetFlag;
        info->Price = due[i].Price;
        info->VolTotalOriginal = static_cast<int>(due[i].Volume);
        info->VolRemain = 0;
        // The cancelled order's protection and references go with the new one.
        info->TakeProfit = old.TakeProfit;
        info->StopLoss = old.StopLoss;
        info->EntryOrderRef = old.EntryOrderRef;
        info->EntryTradeRef = old.EntryTradeRef;
        ++resubmit_depth_;
        const int result = desk.SubmitOperate(info.get(), nullptr);
        if (result == CMD_RET_DISCONNECTED) {
            PushErrorPrompt("改单失败\n失败原因：撤单已成功，报单失败。与交易网关的连接可能已断开");
        } else if (result == CMD_RET_REFUSED) {
            // The check told its own reason; the user must also know the old order is gone.
            PushErrorPrompt("改单失败\n原委托已撤销，新委托未发出");
        }
        --resubmit_depth_;
    }
}

TradeListenerStub& TheTradeListenerStub() {
    static TradeListenerStub* stub = new TradeListenerStub;
    return *stub;
}

}  // namespace tradeKit
