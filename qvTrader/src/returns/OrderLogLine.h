// The order-log line of an order or trade return: request and order id, operation, state and
// reason, and for orders and closes the instrument, volumes, price, legs, condition and the
// sender's machine facts.
#pragma once

#include <json/value.h>

#include <string>

#include "returns/ReturnFields.h"

namespace qvtrader {

// The text of the offset flag as the order log names it; empty for an unknown flag.
std::string OffsetFlagText(int flag);

// The line of push `code` (3000 or 3003) with the object body.
std::string OrderLogLine(int code, const Json::Value& body);
std::string OrderLogLine(int code, const CReturnFields& fields);

// Hands the line to the order-log observers, or to the submit log when there are none.
void WriteOrderLog(int code, const CReturnFields& fields);

}  // namespace qvtrader
