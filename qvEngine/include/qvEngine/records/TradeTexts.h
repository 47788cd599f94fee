// Names of operation codes and order states as the order lists show them.
#pragma once

#include <string>

namespace qvEngine {

// "开仓", "平仓" ... for an EOperation; "未定义操作" for any other code.
std::string OperationName(int code);
// "交单", "申报" ... for an EOrderStatus; "未定义报单状态" for any other value.
std::string OrderStatusName(int status);

}  // namespace qvEngine
