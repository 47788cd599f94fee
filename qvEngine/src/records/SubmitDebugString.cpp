// The one-line description of an order that the command log keeps for every operation sent.
#include <cstdio>

#include "MarketFacts.h"
#include "TriggerTexts.h"
#include "qvEngine/records/PriceMath.h"
#include "qvEngine/records/SSubmitInfo.h"

namespace qvEngine {

namespace {

// "百分比:5.00%" of a fraction held as the bits of a double. The text is sized to fit: a huge
// fraction prints all its digits instead of running past a fixed buffer.
std::string PercentText(int64_t bits) {
    const double percent = RateFromBits(bits) * 100;
    const int length = std::snprintf(nullptr, 0, "%0.2f", percent);
    std::string digits(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    std::snprintf(digits.data(), digits.size() + 1, "%0.2f", percent);
    return "百分比:" + digits + "%";
}

// The level of a fixed leg by its stop type; nothing for an unknown type.
std::string FixedLegText(const WinlossStrategy& leg, int decimals) {
    switch (leg.Mode) {
        case 2:
            return "价格:" + FormatPrice(decimals, leg.Value);
        case 1:
            return "价差:" + FormatPrice(decimals, leg.Value);
        case 3:
            return PercentText(leg.Value);
        default:
            return {};
    }
}

std::string TakeProfitText(const WinlossStrategy& leg, int decimals) {
    if (leg.Type == 1) {
        return " 跟盈:[" + FormatPrice(decimals, leg.Mode) + "," +
               FormatPrice(decimals, leg.Value) + "]" +
               (leg.Triggered != 0 ? "(已触发)" : "(未触发)");
    }
    return " 止盈:[" + FixedLegText(leg, decimals) + "]";
}

std::string StopLossText(const WinlossStrategy& leg, int decimals) {
    if (leg.Type == 1) {
        return " 跟损:[0," + FormatPrice(decimals, leg.Value) + "]";
    }
    return " 止损:[" + FixedLegText(leg, decimals) + "]";
}

// "ID:<ref> 手数:2 报价:35100" or "... 报价:市价".
std::string OrderTail(const SSubmitInfo& order) {
    std::string text;
    if (!order.EntryOrderRef.empty()) {
        text += "ID:" + order.EntryOrderRef + " ";
    }
    text += "手数:" + std::to_string(order.VolTotalOriginal) + " ";
    if (order.IsLimit != 0) {
        text += "报价:" + std::to_string(order.Price);  // the raw fixed-point integer
    } else {
        text += "报价:市价";
    }
    return text;
}

std::string StrategyEditText(const SSubmitInfo& order) {
    std::string text;
    switch (order.SubKind) {
        case 0:
            text = "删除止盈策略 ";
            break;
        case 1:
            text = "删除止损策略 ";
            break;
        case 2:
            text = "删除止盈止损策略 ";
            break;
        default:
            text = "修改策略 ";
            break;
    }
    text += order.Pos.GetDebugString();
    if (!order.Id.empty()) {
        text += " 委托ID:" + order.Id;
    }
    return text;
}

std::string CloseText(const SSubmitInfo& order) {
    const SPos& pos = order.Pos;
    std::string text =
        "平仓 交单 " + pos.InstrumentId + " " + (pos.Direction == TD_BUY ? "多 " : "空 ");
    if (!market::IsUndistinguished(pos.InstrumentId)) {
        text += pos.Aim == AIM_SPECULATION ? "投机 " : "套保 ";
        text += pos.Yesterday != 0 ? "昨 " : "今 ";
    }
    return text + OrderTail(order);
}

std::string OperationText(const SSubmitInfo& order) {
    switch (order.OffsetFlag) {
        case OP_OPEN:
            return "开仓 交单 " + order.Pos.GetDebugString() + OrderTail(order);
        case OP_CLOSE:
            return CloseText(order);
        case OP_CLEAR:
            return "清仓";
        case OP_CANCEL_ALL:
            return "全撤单";
        case OP_REVERSE:
            return "反手 " + order.Pos.GetDebugString();
        case OP_CANCEL:
            return "撤单 目标单号:" + order.EntryOrderRef;
        default:
            return {};
    }
}

std::string ConditionText(const SSubmitInfo& order) {
    const PrefillCondition& condition = *order.Condition;
    std::string text =
        order.SubKind != 0 ? " 条件单(" + condition.RequestId + "):" : std::string(" 条件单:");
    if (condition.CondOrderType != 0) {
        text += texts::TriggerPriceText(condition, market::PriceDotCount(order.Pos.InstrumentId));
    } else {
        text += texts::TriggerTimeText(condition);
    }
    return text + "触发";
}

}  // namespace

std::string SSubmitInfo::GetDebugString() const {
    std::string text = "[";
    text += Kind == SK_STRATEGY ? StrategyEditText(*this) : OperationText(*this);
    if (Kind == SK_CONDITION && Condition) {
        text += ConditionText(*this);
    }
    const int decimals = market::PriceDotCount(Pos.InstrumentId, ProductId);
    if (TakeProfit) {
        text += TakeProfitText(*TakeProfit, decimals);
    }
    if (StopLoss) {
        text += StopLossText(*StopLoss, decimals);
    }
    return text + "]\n";
}

}  // namespace qvEngine
