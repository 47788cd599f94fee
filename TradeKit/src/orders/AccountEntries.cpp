// Account-wide operations and the cancel and modify of one order.
#include <cstdint>
#include <string>

#include "TradeKit/OrderEntry.h"
#include "orders/ClearGap.h"
#include "orders/EntryFrame.h"
#include "orders/OrderDesk.h"
#include "orders/TradeListenerStub.h"

namespace tradeKit {

namespace {

using qvEngine::SSubmitInfo;

ClearGap g_clearGap;

void NoticeFirstPending(OrderDesk& desk) {
    if (const SSubmitInfo* pending = FirstPendingOrder(desk.InvestorId())) {
        NoticePending(pending->RequestId);
    }
}

bool SubmitAction(OrderDesk& desk, int operation, const char* notSentText) {
    qvEngine::RefPtr<SSubmitInfo> info = NewSubmit(desk.InvestorId());
    info->OffsetFlag = operation;
    info->Kind = qvEngine::SK_ACTION;
    return Submit(*info, notSentText);
}

}  // namespace

bool ClearGap::Allows(uint32_t now) const {
    return !passed_ || now - last_ >= kGapMs;
}

void ClearGap::Sent(uint32_t now) {
    passed_ = true;
    last_ = now;
}

void Clear() {
    OrderDesk& desk = TheOrderDesk();
    NoticeFirstPending(desk);
    CConfirmContent content;
    content.Kind = CONFIRM_CLEAR;
    if (!Confirm(content)) {
        return;
    }
    const uint32_t now = desk.TickCount();
    if (!g_clearGap.Allows(now)) {
        PushErrorPrompt("两次清仓间隔不能小于5秒\n 请稍后再试");
        return;
    }
    if (SubmitAction(desk, qvEngine::OP_CLEAR, "清仓失败\n失败原因: 与交易网关的连接可能已断开")) {
        g_clearGap.Sent(now);
    }
}

void CancelAllSubmit() {
    OrderDesk& desk = TheOrderDesk();
    NoticeFirstPending(desk);
    CConfirmContent content;
    content.Kind = CONFIRM_CANCEL_ALL;
    if (!Confirm(content)) {
        return;
    }
    SubmitAction(desk, qvEngine::OP_CANCEL_ALL, "全撤单失败\n失败原因: 与交易网关的连接可能已断开");
}

void ReversePos(PositionKey& key) {
    OrderDesk& desk = TheOrderDesk();
    CConfirmContent content;
    content.Kind = CONFIRM_REVERSE;
    content.InstrumentId = key.InstrumentId;
    content.IsSell = key.IsSell == 0 ? 1 : 0;
    content.HedgeFlag = key.IsHedge;
    if (!Confirm(content)) {
        return;
    }
    qvEngine::RefPtr<SSubmitInfo> info = NewSubmit(desk.InvestorId());
    info->Pos =
        qvEngine::SPos(key.InstrumentId, key.IsSell == 0 ? qvEngine::TD_BUY : qvEngine::TD_SELL,
                       key.IsYesterday != 0 ? 1 : 0,
                       key.IsHedge != 0 ? qvEngine::AIM_HEDGE : qvEngine::AIM_SPECULATION);
    info->OffsetFlag = qvEngine::OP_REVERSE;
    info->Price = 0;
    info->VolTotalOriginal = 0;
    info->VolRemain = 0;
    info->Kind = qvEngine::SK_ACTION;
    Submit(*info, "反手失败\n失败原因: 与交易网关的连接可能已断开");
}

void CancelSubmit(const std::string& orderId) {
    SendCancel(orderId);
}

bool SendCancel(const std::string& orderId) {
    OrderDesk& desk = TheOrderDesk();
    const int investor = desk.InvestorId();
    const SSubmitInfo* order = desk.FindSubmitInfo(investor, orderId);
    if (order != nullptr && order->OrderStatus == qvEngine::OS_SUBMITTED) {
        NoticePending(orderId);
    }
    CConfirmContent content;
    content.Kind = CONFIRM_CANCEL;
    content.Text = orderId;
    if (!Confirm(content)) {
        return false;
    }
    qvEngine::RefPtr<SSubmitInfo> info = NewSubmit(investor);
    info->EntryOrderRef = orderId;
    // Looked up again: the confirmation may have run the loop.
    if (const SSubmitInfo* found = desk.FindSubmitInfo(investor, orderId)) {
        info->Pos = found->Pos;
    }
    info->OffsetFlag = qvEngine::OP_CANCEL;
    return Submit(*info, "撤单失败\n失败原因: 与交易网关的连接可能已断开");
}

void ModifySubmit(const std::string& orderId, int orderType, int64_t price, int volume) {
    OrderDesk& desk = TheOrderDesk();
    const SSubmitInfo* order = desk.FindSubmitInfo(desk.InvestorId(), orderId);
    if (order == nullptr) {
        PushErrorPrompt("无法改单：找不到对应的委托");
        return;
    }
    if (order->OrderStatus != qvEngine::OS_REPORTED && order->OrderStatus != qvEngine::OS_PENDING &&
        order->OrderStatus != qvEngine::OS_SUBMITTED) {
        PushErrorPrompt("无法改单：只能修改 未成交的委托");
        return;
    }
    TradeListenerStub& stub = TheTradeListenerStub();
    if (stub.IsModifying(orderId)) {
        PushErrorPrompt(kModificationWaitingText);
        return;
    }
    CConfirmContent content;
    content.Kind = CONFIRM_MODIFY;
    content.OrderType = orderType;
    content.Price = price;
    content.Volume = volume;
    content.Text = orderId;
    if (!Confirm(content)) {
        return;
    }
    stub.AddModification(orderId, price, volume);
}

}  // namespace tradeKit
