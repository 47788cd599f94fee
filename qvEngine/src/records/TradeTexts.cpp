#include "qvEngine/records/TradeTexts.h"

#include "qvEngine/records/TradeEnums.h"

namespace qvEngine {

std::string OperationName(int code) {
    switch (code) {
        case OP_OPEN:
            return "开仓";
        case OP_CLOSE:
            return "平仓";
        case OP_CLEAR:
            return "清仓";
        case OP_CANCEL_ALL:
            return "全撤单";
        case OP_CLOSE_ALL:
            return "全平";
        case OP_REVERSE:
            return "反手";
        case OP_CANCEL_AND_CLOSE:
            return "撤单并平仓";
        case OP_CLOSE_ONLY_AND_CLEAR:
            return "只平并清仓";
        case OP_FREEZE:
            return "冻结";
        case OP_CLOSE_ONLY:
            return "只平";
        case OP_STOP_AND_CLEAR:
            return "停止交易并清仓";
        case OP_RESTRICT_AND_CANCEL_ALL:
            return "限制交易并全撤";
        case OP_CLEAR_AND_CLOSE_ONLY:
            return "清仓并只平";
        case OP_UNRESTRICT:
            return "取消限制交易";
        case OP_REDUCE:
            return "减仓";
        case OP_CANCEL:
            return "撤单";
        default:
            return "未定义操作";
    }
}

std::string OrderStatusName(int status) {
    switch (status) {
        case OS_SUBMITTED:
            return "交单";
        case OS_REPORTED:
            return "申报";
        case OS_PENDING:
            return "挂单";
        case OS_INVALID:
            return "无效报单";
        case OS_PART_TRADED:
            return "部成";
        case OS_TRADED:
            return "成交";
        case OS_CANCELLED:
            return "撤销";
        case OS_FAILED:
            return "失败";
        case OS_PROCESSING:
            return "处理中";
        case OS_DONE:
            return "完成";
        case OS_CANCEL_FAILED:
            return "撤销失败";
        case OS_UPDATE_FAILED:
            return "更新报单失败";
        default:
            return "未定义报单状态";
    }
}

}  // namespace qvEngine
