#include "commands/SubmitOperateCmd.h"

#include <cstdio>

#include "MarketFacts.h"
#include "commands/AnswerStatus.h"
#include "orders/OrderCancellation.h"
#include "orders/SubmitRequest.h"
#include "qvEngine/Log.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/records/PriceMath.h"
#include "qvEngine/records/TradeTexts.h"
#include "qvEngine/trade/OrderRecords.h"
#include "qvTraderImpl.h"

namespace qvtrader {

namespace JsonRead = qvEngine::JsonRead;
using qvEngine::SSubmitInfo;

namespace {

// The order line of a refused order is held to what its buffer took.
constexpr size_t kOrderLineMax = 255;
// Room for an order's request with both legs.
constexpr size_t kRequestBytes = 512;

void SubmitLog(const std::string& line) {
    qvEngine::CSubmitLog::instance()->Report(line);
}

// Cuts text to at most max bytes without splitting a UTF-8 character.
void CutUtf8(std::string& text, size_t max) {
    if (text.size() <= max) {
        return;
    }
    size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    text.resize(end);
}

std::string OrderLine(const SSubmitInfo& order) {
    std::string instrument = order.Pos.InstrumentId;
    ToUpperAscii(instrument);
    const std::string price =
        order.IsLimit != 0
            ? "价格 " + qvEngine::FormatPrice(market::PriceDotCount(instrument), order.Price)
            : std::string("价格 市价");
    const char* aim = order.Pos.Aim == qvEngine::AIM_SPECULATION ? "投机" : "套保";
    const char* buySell = order.Pos.Direction == qvEngine::TD_BUY ? "买入" : "卖出";
    char line[1024];
    if (order.OffsetFlag == qvEngine::OP_OPEN) {
        if (market::IsDomestic(order.Pos.InstrumentId) != 0) {
            std::snprintf(line, sizeof line, "%s %s 开仓 %d手 %s %s", buySell, instrument.c_str(),
                          order.VolTotalOriginal, price.c_str(), aim);
        } else {
            std::snprintf(line, sizeof line, "%s %s %d手 %s", buySell, instrument.c_str(),
                          order.VolTotalOriginal, price.c_str());
        }
    } else {
        // A close order names the position's side: closing a short position buys.
        const char* closeSide = order.Pos.Direction == qvEngine::TD_SELL ? "买入" : "卖出";
        const char* operation = "平仓";
        if (market::ExchangeNo(order.Pos.InstrumentId) == 1) {
            operation = order.Pos.Yesterday != 0 ? "平昨" : "平今";
        }
        std::snprintf(line, sizeof line, "%s %s %s %d手 %s %s", closeSide, instrument.c_str(),
                      operation, order.VolTotalOriginal, price.c_str(), aim);
    }
    std::string text(line);
    CutUtf8(text, kOrderLineMax);
    return text;
}

}  // namespace

std::string RefusedOrderText(const SSubmitInfo& order, const std::string& reason) {
    return "下单: " + OrderLine(order) + "\r\n\r\n失败！原因: " + reason;
}

void CSubmitOperateCmd::BuildRequest() {
    // Written straight as text: an order goes out without a Json::Value built and written. The
    // body is written first, into the text that gets the head: the head names the body's code.
    std::string body;
    body.reserve(kRequestBytes);
    int code = 0;
    const std::string id = GetIdText();
    if (!info_ || !WriteSubmitRequest(*info_, id, code, body)) {
        SetRequestText(std::string());
        return;
    }
    std::string text;
    text.reserve(kRequestBytes + body.size());
    StandardRequestHead(code, text);
    text += body;
    text += ']';
    SetWrittenRequest(std::move(text), code);
    SubmitLog("[" + id + "] " + info_->GetDebugString());
}

int CSubmitOperateCmd::ProcessFeedback(Json::Value& answer) {
    if (!info_) {
        return 2;
    }
    const int code = JsonRead::Int(JsonRead::At(answer, 0), 0);
    const Json::Value& result = JsonRead::At(answer, 2);
    const Json::Value& statusValue = JsonRead::At(result, 0);
    const int status = JsonRead::IsInteger(statusValue) ? JsonRead::Int(statusValue, 0) : 0;
    const std::string reason = JsonRead::String(JsonRead::At(result, 1));
    const std::string id = JsonRead::String(JsonRead::At(answer, 1));
    if (code == SUBMIT_CANCEL) {
        CancelAnswered(status, reason);
    } else if (status == kStatusFailure) {
        switch (code) {
            case SUBMIT_ORDER:
                OrderRefused(id, reason);
                break;
            case SUBMIT_ACTION:
                ActionRefused(id, reason);
                break;
            case SUBMIT_EDIT:
                Tell(reason);
                SubmitLog("[" + id + "] [修改委托单失败, 原因:" + reason + "]\n");
                break;
            default:
                break;
        }
    }
    return 2;
}

void CSubmitOperateCmd::OrderRefused(const std::string& id, const std::string& reason) {
    const int user = info_->Initiator;
    std::string text = reason;
    qvTraderImpl* node = qvTraderImpl::Registered();
    // Held while the stores change: the cancellation may take it out of the store.
    qvEngine::RefPtr<SSubmitInfo> order =
        node != nullptr ? node->FindSubmitInfo(user, id) : nullptr;
    if (order) {
        text = RefusedOrderText(*order, reason);
        if (market::IsDomestic(order->Pos.InstrumentId) != 0) {
            if (order->OffsetFlag == qvEngine::OP_OPEN) {
                OnOpenOrderCancelled(user, id, LeaveCause::kRefused);
            } else if (order->OffsetFlag == qvEngine::OP_CLOSE) {
                RtnSubmit rtn;
                rtn.RequestId = id;
                OnCloseOrderCancelled(user, rtn, LeaveCause::kRefused);
            }
        } else {
            OnForeignOrderCancelled(user, id, LeaveCause::kRefused);
        }
    }
    Tell(text);
    SubmitLog("[" + id + "] " +
              (info_->OffsetFlag == qvEngine::OP_OPEN ? "[开仓失败, 原因:" : "[平仓失败, 原因:") +
              reason + "]\n");
}

void CSubmitOperateCmd::ActionRefused(const std::string& id, const std::string& reason) {
    const int user = info_->Initiator;
    const std::string operation = qvEngine::OperationName(info_->OffsetFlag);
    if (qvTraderImpl* node = qvTraderImpl::Registered();
        node != nullptr && node->FindSubmitInfo(user, id) != nullptr) {
        node->GetSubmitInfos(user).Remove(id);
        // Whoever shows the orders learns that one left.
        node->NotifyTradeSync(user, TRADE_SYNC_SUBMIT);
    }
    Tell(operation + "\r\n\r\n 失败！原因:" + reason);
    SubmitLog("[" + id + "] [" + operation + "失败, 原因:" + reason + "]\n");
}

void CSubmitOperateCmd::CancelAnswered(int status, const std::string& reason) {
    const std::string& target = info_->EntryOrderRef;
    if (status == kStatusSuccess) {
        SubmitLog("[" + target + "][撤单成功 目标单号:" + target + "]");
        return;
    }
    Tell("撤单失败\n单号:" + target + "\n原因:" + reason);
    SubmitLog("[" + target + "][撤单失败 目标单号:" + target + "原因:" + reason + "]");
}

void CSubmitOperateCmd::OnNoAnswer(hostLib::ECmdEnd, const std::string& text) {
    if (!info_) {
        return;
    }
    const std::string id = GetIdText();
    std::string told;
    switch (GetCmdCode()) {
        case SUBMIT_ORDER:
            told = "下单: " + OrderLine(*info_) + "\r\n\r\n未收到应答: " + text;
            break;
        case SUBMIT_ACTION:
            told = qvEngine::OperationName(info_->OffsetFlag) + "\r\n\r\n未收到应答: " + text;
            break;
        case SUBMIT_CANCEL:
            told = "撤单\n单号:" + info_->EntryOrderRef + "\n未收到应答: " + text;
            break;
        default:
            told = "修改委托单\r\n\r\n未收到应答: " + text;
            break;
    }
    Tell(told);
    SubmitLog("[" + id + "] [未收到应答, 原因:" + text + "]\n");
}

void CSubmitOperateCmd::Tell(const std::string& text) {
    Notify<qvEngine::IBasicStrObserver>([&](qvEngine::IBasicStrObserver& o) { o.Update(text); });
}

}  // namespace qvtrader
