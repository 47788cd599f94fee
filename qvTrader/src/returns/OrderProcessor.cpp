#include "returns/OrderProcessor.h"

#include <string>

#include "MarketFacts.h"
#include "hostLib/CommandLinks.h"
#include "qvEngine/Log.h"
#include "qvEngine/json/JsonRead.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/qvCore.h"
#include "qvTraderImpl.h"
#include "returns/CheckReturn.h"
#include "returns/OrderLogLine.h"
#include "returns/ReturnApply.h"

namespace qvtrader {

namespace JsonRead = qvEngine::JsonRead;
using qvEngine::RefPtr;

namespace {

void LogDropped(int code, const std::string& reason) {
    // A peer may push any number of them: the lines are limited by kind.
    qvEngine::CLog::instance()->ErrorRepeated(
        "[Trader ] [回报无法使用]",
        "[Trader ] [回报" + std::to_string(code) + "无法使用, 已丢弃: " + reason + "]");
}

// In the investor client only the logged-in investor's returns count.
bool ForThisClient(int user) {
    qvClientBase* client = qvGetNode<qvClientBase>(NODE_CLIENT_BASE);
    if (client == nullptr || client->GetClientMode() != 0) {
        return true;
    }
    const int investor = hostLib::CurrentHeader().InvestorId;
    return investor == 0 || investor == user;
}

void NotifyFailedUpdate(qvTraderImpl& node, const SReturn& ret) {
    RefPtr<RtnSubmit> failed = new RtnSubmit;
    failed->Failed = 1;
    failed->OrderStatus = qvEngine::OS_UPDATE_FAILED;
    const char* head = ret.CondOrderType == 1 || ret.CondOrderType == 2
                           ? "更新条件单出错, 原因:\n\n"
                       : ret.CondType == 7 || ret.CondType == 8 ? "更新策略出错, 原因:\n\n"
                                                                : "更新报单出错, 原因:\n\n";
    failed->Text = head + ret.Rtn->Text;
    node.NotifyTradeRtn(failed.get());
}

void NotifyRefused(qvTraderImpl& node, const SReturn& ret, const std::string& reasons) {
    const int operation = ret.Operation;
    if (reasons.empty() || (operation != 1 && operation != 2 && operation != -1)) {
        return;
    }
    ret.Rtn->Failed = 1;
    ret.Rtn->OffsetFlag = operation;
    ret.Rtn->Text = "无法处理的报单回报!\n\n" + reasons;
    node.NotifyTradeRtn(ret.Rtn.get());
}

void Dispatch(qvTraderImpl& node, const SReturn& ret, const qvEngine::SSubmitInfo* known) {
    RtnSubmit& rtn = *ret.Rtn;
    const int status = rtn.OrderStatus;
    if (ret.CondType == 7 && status != qvEngine::OS_CANCEL_FAILED) {
        returns::OnLegsEdited(node, ret);
        return;
    }
    if ((ret.CondOrderType == 1 || ret.CondOrderType == 2) &&
        status != qvEngine::OS_CANCEL_FAILED) {
        returns::OnConditionalOrder(node, ret);
        return;
    }
    int operation = ret.Operation;
    if (operation == -1 && known != nullptr) {
        operation = known->OffsetFlag;
    }
    if (ret.Code == PUSH_ORDER_RETURN &&
        (operation == qvEngine::OP_CLEAR || operation == qvEngine::OP_CANCEL_ALL ||
         operation == qvEngine::OP_REVERSE)) {
        returns::OnActionReturn(node, ret, operation);
        return;
    }
    if (operation != qvEngine::OP_OPEN && operation != qvEngine::OP_CLOSE) {
        return;
    }
    rtn.OffsetFlag = known != nullptr ? known->OffsetFlag : operation;
    const std::string& instrument =
        known != nullptr ? known->Pos.InstrumentId : rtn.Pos.InstrumentId;
    const bool domestic = market::IsDomestic(instrument) != 0;
    if (ret.Code == PUSH_ORDER_RETURN) {
        if (!domestic) {
            rtn.Pos.Yesterday = 0;
            rtn.Pos.Aim = qvEngine::AIM_SPECULATION;
            returns::OnForeignOrderReturn(node, ret);
        } else if (rtn.OffsetFlag == qvEngine::OP_OPEN) {
            returns::OnOpenOrderReturn(node, ret);
        } else if (rtn.OffsetFlag == qvEngine::OP_CLOSE) {
            returns::OnCloseOrderReturn(node, ret);
        }
        return;
    }
    if (!domestic) {
        returns::OnForeignTrade(node, ret, rtn.OffsetFlag);
    } else if (rtn.OffsetFlag == qvEngine::OP_OPEN) {
        returns::OnOpenTrade(node, ret);
    } else {
        returns::OnCloseTrade(node, ret);
    }
}

}  // namespace

COrderProcessor::COrderProcessor() = default;
COrderProcessor::~COrderProcessor() = default;

int COrderProcessor::ProcessFeedback(Json::Value& push) {
    const int code = JsonRead::Int(JsonRead::At(push, 0), 0);
    if (code != PUSH_ORDER_RETURN && code != PUSH_TRADE_RETURN) {
        return 2;
    }
    // The body's members are found once for the log line, the key check and the record.
    const CReturnFields fields(JsonRead::At(push, 1));
    WriteOrderLog(code, fields);
    qvTraderImpl* node = qvTraderImpl::Registered();
    if (node == nullptr) {
        return 2;
    }
    std::string reason;
    if (!CheckRequiredKeys(fields, &reason)) {
        LogDropped(code, reason);
        return 2;
    }
    SReturn ret;
    ReadReturn(code, fields, ret);
    if (!ForThisClient(ret.Rtn->Initiator)) {
        LogDropped(code, "不是本账户的回报 " + std::to_string(ret.Rtn->Initiator));
        return 2;
    }
    if (ret.Rtn->OrderStatus == qvEngine::OS_UPDATE_FAILED) {
        NotifyFailedUpdate(*node, ret);
        return 2;
    }
    // Held for the whole handling: the steps may take the order out of the store.
    RefPtr<qvEngine::SSubmitInfo> known =
        node->FindSubmitInfo(ret.Rtn->Initiator, ret.Rtn->RequestId);
    std::string reasons;
    if (!CheckReturn(ret, known.get(), reasons)) {
        NotifyRefused(*node, ret, reasons);
        return 2;
    }
    node->NoteChangedOrder(ret.Rtn->Initiator, ret.Rtn->RequestId);
    Dispatch(*node, ret, known.get());
    return 2;
}

}  // namespace qvtrader
