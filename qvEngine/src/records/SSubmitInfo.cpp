#include "qvEngine/records/SSubmitInfo.h"

#include "DirectionTexts.h"
#include "MarketFacts.h"
#include "qvEngine/records/TradeTexts.h"

namespace qvEngine {

namespace {

using direction_text::kBuy;
using direction_text::kSell;

std::string DirectionColumn(const SSubmitInfo& order) {
    const bool longSide = order.Pos.Direction != TD_SELL;
    switch (order.OffsetFlag) {
        case OP_OPEN:
            return longSide ? kBuy : kSell;
        case OP_CLOSE:
        case OP_REVERSE:
            return longSide ? kSell : kBuy;
        default:
            return {};
    }
}

// Conditional orders and stop-leg edits live on the server until they fire.
std::string StrategyStateColumn(int status) {
    switch (status) {
        case OS_PENDING:
            return "未触发";
        case OS_TRADED:
            return "已触发";
        case OS_CANCELLED:
            return "已删除";
        default:
            return std::to_string(status);
    }
}

std::string OperationColumn(const SSubmitInfo& order, const std::string& code) {
    if (code.empty()) {
        return OperationName(order.OffsetFlag);
    }
    if (market::IsDomestic(code)) {
        // The exchange numbered 1 closes today's and yesterday's lots with different orders.
        if (order.OffsetFlag == OP_CLOSE && !order.Pos.InstrumentId.empty() &&
            market::ExchangeNo(order.Pos.InstrumentId) == 1) {
            return order.Pos.Yesterday != 0 ? "平昨" : "平今";
        }
        return OperationName(order.OffsetFlag);
    }
    return order.OffsetFlag == OP_OPEN ? std::string() : OperationName(order.OffsetFlag);
}

std::string SourceColumn(int source) {
    switch (source) {
        case SRC_TELLER:
            return "柜员";
        case SRC_USER:
            return "用户";
        case SRC_LINKED_ACCOUNT:
            return "关联账户";
        case SRC_ACTION:
            return "动作";
        case SRC_STRATEGY:
            return "策略";
        default:
            return {};
    }
}

std::string KindColumn(int kind) {
    switch (kind) {
        case SK_ORDER:
            return "普通单";
        case SK_ACTION:
            return "动作";
        case SK_STRATEGY:
            return "策略";
        case SK_CONDITION:
            return "条件单";
        default:
            return {};
    }
}

}  // namespace

SSubmitInfo::~SSubmitInfo() = default;

int SSubmitInfo::CanCancelSubmit() const {
    return OffsetFlag == OP_OPEN || OffsetFlag == OP_CLOSE ? 1 : 0;
}

std::string SSubmitInfo::Description(int column) const {
    // The product code decides what kind of exchange the order is on; the instrument stands in
    // when the server sent no product code.
    const std::string& code = ProductId.empty() ? Pos.InstrumentId : ProductId;
    switch (column) {
        case 0:
            return DirectionColumn(*this);
        case 1:
            if (code.empty() || !market::IsDomestic(code)) {
                return {};
            }
            return Pos.Aim == AIM_SPECULATION ? "投机" : "套保";
        case 2:
            if (Kind == SK_STRATEGY || Kind == SK_CONDITION) {
                return StrategyStateColumn(OrderStatus);
            }
            return OrderStatusName(OrderStatus);
        case 3:
            return OperationColumn(*this, code);
        case 4:
            return SourceColumn(OrderSource);
        case 5:
            return KindColumn(Kind);
        default:
            return {};
    }
}

}  // namespace qvEngine
