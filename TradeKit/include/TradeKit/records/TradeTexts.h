// The texts of order actions and order states in the order lists.
#pragma once

#include <string>

#include "TradeKit/records/Order.h"

namespace tradeKit {

// "开仓", "平仓", "平昨" ... for an ETradeAction; "未定义操作" for any other value.
std::string ActionName(int action);
// "交单", "申报" ... for a qvEngine::EOrderStatus; "未定义报单状态" for any other value (14
// included).
std::string StatusName(int status);

}  // namespace tradeKit
