// Reads the price a stop leg is sent at from the "up_price" / "down_price" value of an order or a
// return.
#pragma once

#include <json/value.h>

#include "qvEngine/records/SExePrice.h"

// The kind becomes PK_MARKET first. Then an integer n gives PK_LIMIT with value n; an array gives
// PK_CHASE when its element 0 is the text "ask_bid_price", else PK_SAME_SIDE_CHASE, with value =
// its element 1 read as an int (0 when that is missing or no int). A text, or any other value,
// leaves a market price with the value unchanged.
void ReadPriceSource(const Json::Value& value, qvEngine::SExePrice& out);
