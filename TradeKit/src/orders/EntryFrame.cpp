#include "orders/EntryFrame.h"

#include "orders/OrderDesk.h"
#include "orders/TradeListenerStub.h"
#include "qvEngine/records/RecordLists.h"
#include "qvEngine/session/CommandTypes.h"

namespace tradeKit {

namespace {

ErrorPromptCallback g_errorPrompt = nullptr;
OrderConfirmCallback g_orderConfirm = nullptr;

}  // namespace

void SetErrorPromptCallback(ErrorPromptCallback callback) {
    g_errorPrompt = callback;
}

void SetOrderConfirmCallback(OrderConfirmCallback callback) {
    g_orderConfirm = callback;
}

void PushErrorPrompt(const char* text) {
    if (g_errorPrompt != nullptr && text != nullptr) {
        g_errorPrompt(text);
    }
}

bool Confirm(CConfirmContent& content) {
    return g_orderConfirm == nullptr || g_orderConfirm(content) != 0;
}

void NoticePending(const std::string& requestId) {
    CConfirmContent notice;
    notice.Kind = CONFIRM_PENDING;
    notice.Text = requestId;
    Confirm(notice);
}

const qvEngine::SSubmitInfo* FirstPendingOrder(int user) {
    const qvEngine::SubmitInfos* orders = TheOrderDesk().SubmitInfosOf(user);
    if (orders == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < orders->GetCount(); ++i) {
        const qvEngine::SSubmitInfo* order = orders->GetAt(i);
        if (order->OrderStatus == qvEngine::OS_SUBMITTED &&
            (order->OffsetFlag == qvEngine::OP_OPEN || order->OffsetFlag == qvEngine::OP_CLOSE)) {
            return order;
        }
    }
    return nullptr;
}

qvEngine::RefPtr<qvEngine::SSubmitInfo> NewSubmit(int investor) {
    qvEngine::RefPtr<qvEngine::SSubmitInfo> info(new qvEngine::SSubmitInfo);
    info->Initiator = investor;
    info->CreatedAt = TheOrderDesk().ServerTime();
    info->UpdatedAt = info->CreatedAt;
    return info;
}

bool Submit(qvEngine::SSubmitInfo& info, const char* notSentText) {
    const int result = TheOrderDesk().SubmitOperate(&info, &TheTradeListenerStub());
    if (result == CMD_RET_DISCONNECTED) {
        PushErrorPrompt(notSentText);
        return false;
    }
    return result == CMD_RET_SENT;
}

std::string Upper(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

std::string Lower(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

}  // namespace tradeKit
