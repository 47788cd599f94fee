#include "MarketLookups.h"
#include "TradeKit/records/Order.h"
#include "TradeKit/records/TradeTexts.h"
#include "ValueMembers.h"
#include "qvEngine/records/TradeEnums.h"

namespace tradeKit {

TRADEKIT_VALUE_MEMBERS(Order);
TRADEKIT_VALUE_MEMBERS(HistoryOrder);
TRADEKIT_VALUE_MEMBERS(Submit_Output);

namespace {

// Column 4 of an order on a domestic exchange.
std::string DomesticActionText(ETradeAction action, int style, bool exchange1) {
    if (style == 1) {
        if (action == TA_CLOSE) {
            return "平今";
        }
        if (action == TA_CLOSE_YESTERDAY) {
            return "平仓";
        }
    } else if (style == 0 && exchange1) {
        if (action == TA_CLOSE) {
            return "平今";
        }
        if (action == TA_CLOSE_YESTERDAY) {
            return "平昨";
        }
    } else if (style == 0) {
        if (action == TA_CLOSE || action == TA_CLOSE_YESTERDAY) {
            return "平仓";
        }
    }
    return ActionName(action);
}

std::string SourceText(int source) {
    switch (source) {
        case qvEngine::SRC_TELLER:
            return "柜员";
        case qvEngine::SRC_USER:
            return "用户";
        case qvEngine::SRC_LINKED_ACCOUNT:
            return "关联账户";
        case qvEngine::SRC_ACTION:
            return "动作";
        case qvEngine::SRC_STRATEGY:
            return "策略";
        default:
            return {};
    }
}

std::string KindText(int kind) {
    switch (kind) {
        case qvEngine::SK_ORDER:
            return "普通单";
        case qvEngine::SK_ACTION:
            return "动作";
        case qvEngine::SK_STRATEGY:
            return "策略";
        case qvEngine::SK_CONDITION:
            return "条件单";
        default:
            return {};
    }
}

// The state of a strategy edit or a conditional order: whether it has fired.
std::string TriggerStateText(int status) {
    switch (status) {
        case qvEngine::OS_PENDING:
            return "未触发";
        case qvEngine::OS_TRADED:
            return "已触发";
        case qvEngine::OS_CANCELLED:
            return "已删除";
        default:
            return std::to_string(status);
    }
}

}  // namespace

std::string Order::Description(int column, int style) const {
    const std::string& code = ProductId.empty() ? InstrumentId : ProductId;
    switch (column) {
        case 0:
            return Action >= TA_OPEN && Action <= TA_REVERSE ? records::DirectionText(IsSell) : "";
        case 1:
            return !code.empty() && records::IsDomestic(code) ? records::HedgeText(IsHedge) : "";
        case 4:
            if (code.empty()) {
                return ActionName(Action);
            }
            if (!records::IsDomestic(code)) {
                return Action == TA_OPEN ? "" : ActionName(Action);
            }
            return DomesticActionText(Action, style, style == 0 && records::ExchangeNo(code) == 1);
        case 5:
            return SourceText(OrderSource);
        default:
            return {};
    }
}

int Order::CanCancelSubmit() const {
    return Action == TA_OPEN || Action == TA_CLOSE || Action == TA_CLOSE_YESTERDAY ? 1 : 0;
}

int Order::BuyOrSell(const std::string& text) {
    return text == "卖出" ? 0 : 1;
}

std::string HistoryOrder::Description(int column) const {
    switch (column) {
        case 6:
            return KindText(Kind);
        case 7:
            if (Kind == qvEngine::SK_STRATEGY || Kind == qvEngine::SK_CONDITION) {
                return TriggerStateText(Order.OrderStatus);
            }
            return StatusName(Order.OrderStatus);
        default:
            return {};
    }
}

}  // namespace tradeKit
