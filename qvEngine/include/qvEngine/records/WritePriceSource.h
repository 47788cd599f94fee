// Writes the price a stop leg or a conditional order is sent at, in the form ReadPriceSource reads.
#pragma once

#include <json/value.h>

#include "qvEngine/records/SExePrice.h"

// target := "last_price" (market), ["ask_bid_price", levels] (chase), ["ask_bid_price", 1]
// (counterparty), ["r_ask_bid_price", 1] (same side), the limit price as an integer, or
// ["r_ask_bid_price", levels] (same-side chase). An unknown kind leaves target as it is.
void WritePriceSource(Json::Value& target, const qvEngine::SExePrice& price);

// Whether WritePriceSource writes the kind.
bool PriceSourceCanBeWritten(const qvEngine::SExePrice& price);
