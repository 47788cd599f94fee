// The one-line description of an order that the command log keeps for every operation sent.
#include <charconv>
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

void AppendNumber(int64_t number, std::string& text) {
    char digits[24];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
    text.append(digits, end.ptr);
}

// "ID:<ref> 手数:2 报价:35100" or "... 报价:市价".
void AppendOrderTail(const SSubmitInfo& order, std::string& text) {
    if (!order.EntryOrderRef.empty()) {
        text += "ID:";
        text += order.EntryOrderRef;
        text += ' ';
    }
    text += "手数:";
    AppendNumber(order.VolTotalOriginal, text);
    if (order.IsLimit != 0) {
        text += " 报价:";
        AppendNumber(order.Price, text);  // the raw fixed-point integer
    } else {
        text += " 报价:市价";
    }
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

void AppendCloseText(const SSubmitInfo& order, std::string& text) {
    const SPos& pos = order.Pos;
    text += "平仓 交单 ";
    text += pos.InstrumentId;
    text += pos.Direction == TD_BUY ? " 多 " : " 空 ";
    if (!market::IsUndistinguished(pos.InstrumentId)) {
        text += pos.Aim == AIM_SPECULATION ? "投机 " : "套保 ";
        text += pos.Yesterday != 0 ? "昨 " : "今 ";
    }
    AppendOrderTail(order, text);
}

void AppendOperationText(const SSubmitInfo& order, std::string& text) {
    switch (order.OffsetFlag) {
        case OP_OPEN:
            text += "开仓 交单 ";
            text += order.Pos.GetDebugString();
            AppendOrderTail(order, text);
            break;
        case OP_CLOSE:
            AppendCloseText(order, text);
            break;
        case OP_CLEAR:
            text += "清仓";
            break;
        case OP_CANCEL_ALL:
            text += "全撤单";
            break;
        case OP_REVERSE:
            text += "反手 ";
            text += order.Pos.GetDebugString();
            break;
        case OP_CANCEL:
            text += "撤单 目标单号:";
            text += order.EntryOrderRef;
            break;
        default:
            break;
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
    std::string text;
    text.reserve(128);
    text += '[';
    if (Kind == SK_STRATEGY) {
        text += StrategyEditText(*this);
    } else {
        AppendOperationText(*this, text);
    }
    if (Kind == SK_CONDITION && Condition) {
        text += ConditionText(*this);
    }
    // The legs' levels are written with the instrument's decimals, looked up only for them.
    if (TakeProfit || StopLoss) {
        const int decimals = market::PriceDotCount(Pos.InstrumentId, ProductId);
        if (TakeProfit) {
            text += TakeProfitText(*TakeProfit, decimals);
        }
        if (StopLoss) {
            text += StopLossText(*StopLoss, decimals);
        }
    }
    text += "]\n";
    return text;
}

}  // namespace qvEngine
