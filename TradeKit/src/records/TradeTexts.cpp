#include "TradeKit/records/TradeTexts.h"

#include "qvEngine/records/TradeEnums.h"
#include "qvEngine/records/TradeTexts.h"

namespace tradeKit {

std::string ActionName(int action) {
    switch (action) {
        case TA_OPEN:
            return "开仓";
        case TA_CLOSE:
            return "平仓";
        case TA_CLOSE_YESTERDAY:
            return "平昨";
        case TA_REVERSE:
            return "反手";
        case TA_CLEAR:
            return "清仓";
        case TA_CANCEL_ALL:
            return "全撤单";
        case TA_CLOSE_ALL:
            return "全平仓";
        case TA_CANCEL:
            return "撤单";
        case TA_CANCEL_AND_CLOSE:
            return "撤单并平仓";
        case TA_CLOSE_ONLY_AND_CLEAR:
            return "只平并清仓";
        case TA_FREEZE:
            return "冻结";
        case TA_CLOSE_ONLY:
            return "只平";
        case TA_STOP_AND_CLEAR:
            return "停止交易并清仓";
        case TA_STOP_AND_CANCEL:
            return "停止交易并撤单";
        default:
            return "未定义操作";
    }
}

// The core library's table, which names one state more.
std::string StatusName(int status) {
    return status == qvEngine::OS_UPDATE_FAILED ? "未定义报单状态"
                                                : qvEngine::OrderStatusName(status);
}

}  // namespace tradeKit
