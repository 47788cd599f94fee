#include "orders/ReturnPrompt.h"

#include "orders/EntryFrame.h"
#include "qvEngine/records/TradeEnums.h"
#include "qvEngine/records/TradeTexts.h"
#include "qvEngine/trade/OrderRecords.h"

namespace tradeKit {

namespace {

bool IsOpenOrClose(int operation) {
    return operation == qvEngine::OP_OPEN || operation == qvEngine::OP_CLOSE;
}

// "买" for an open of a long or a close of a short, "卖" otherwise.
const char* SideText(const RtnSubmit& rtn) {
    const bool opening = rtn.OffsetFlag == qvEngine::OP_OPEN;
    const bool longPosition = rtn.Pos.Direction == qvEngine::TD_BUY;
    return opening == longPosition ? "买" : "卖";
}

std::string UnappliedText(const RtnSubmit& rtn) {
    std::string text = rtn.Text.empty() ? "接收到无法处理的报单回报!" : rtn.Text;
    if (rtn.OrderStatus == qvEngine::OS_UPDATE_FAILED) {
        return text;
    }
    text += "\n\n单号:" + rtn.Id + "\n\n操作:" + qvEngine::OperationName(rtn.OffsetFlag);
    if (rtn.OrderStatus == qvEngine::OS_CANCEL_FAILED) {
        text += "\n\n状态:撤单失败\n目标单号:" + rtn.Id;
    } else if (rtn.OrderStatus == qvEngine::OS_CANCELLED) {
        text += "\n\n状态:撤单成功\n目标单号:" + rtn.Id;
    } else {
        text += "\n\n状态:" + qvEngine::OrderStatusName(rtn.OrderStatus);
    }
    if (!rtn.Pos.InstrumentId.empty() && IsOpenOrClose(rtn.OffsetFlag)) {
        text += "\n\n" + Upper(rtn.Pos.InstrumentId) + " " + SideText(rtn) + " " +
                (rtn.Pos.Aim == qvEngine::AIM_SPECULATION ? "投机" : "套保") + " " +
                (rtn.Pos.Yesterday != 0 ? "昨仓" : "今仓");
    }
    return text;
}

}  // namespace

std::string ReturnPromptText(const RtnSubmit& rtn) {
    switch (rtn.Failed) {
        case 0:
            if (IsOpenOrClose(rtn.OffsetFlag) && rtn.OrderStatus == qvEngine::OS_CANCEL_FAILED) {
                return "撤单失败!\n原因:" + rtn.Text + "\n\n目标单号:" + rtn.Id;
            }
            return {};
        case 1:
            return UnappliedText(rtn);
        default:
            return {};
    }
}

}  // namespace tradeKit
