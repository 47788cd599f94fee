#include "qvStrategy/StrategyTexts.h"

#include "TextFormat.h"
#include "qvEngine/records/PriceMath.h"
#include "qvStrategy/StrategyParams.h"

namespace qvEngine {

std::string StrategyTypeName(int type) {
    switch (type) {
        case ST_TIME:
            return "时间";
        case ST_STOP_WIN:
            return "止盈";
        case ST_STOP_LOSS:
            return "止损";
        case ST_DAILY_FIXED_EQUITY:
            return "日固定止损";
        case ST_EQUITY:
            return "总权益";
        case ST_TRACE_STOP_WIN:
            return "跟踪止盈";
        case ST_TRACE_STOP_LOSS:
            return "跟踪止损";
        case ST_POSITION_STOP_LOSS:
            return "单笔";
        case ST_SYS_TRACE_STOP_WIN:
            return "系统跟盈";
        case ST_SYS_TRACE_STOP_LOSS:
            return "系统跟损";
        case ST_ABS_EQUITY:
            return "最低剩余资金";
        case ST_UNDERGROUND_ORDER:
            return "预埋/条件单";
        case ST_TRACE_NET_PROFIT:
            return "净盈亏追踪止盈止损";
        case ST_MAINTAIN_MARGIN:
            return "维持保证金";
        default:
            return {};
    }
}

std::string PriceText(int decimals, int64_t value) {
    return FormatPrice(decimals, value);
}

std::string MoneyText(int64_t hundredths) {
    return FormatPrice(2, hundredths);
}

std::string WinLoseValueText(uint32_t mode, int64_t value, double rate, int decimals) {
    switch (mode) {
        case WinLoseParam::kPrice:
            return "点数:" + PriceText(decimals, value);
        case WinLoseParam::kDifference:
            return "点差:" + PriceText(decimals, value);
        case WinLoseParam::kRate:
            return qvstrategy::TextFormat("百分比:%0.2f%%", rate * 100);
        default:
            return {};
    }
}

}  // namespace qvEngine
