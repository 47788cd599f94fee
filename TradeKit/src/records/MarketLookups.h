// What the records' texts and conversions ask the market node, and the texts they share. Without a
// market node no code is domestic and none is on an exchange.
#pragma once

#include <cstdint>
#include <string>

namespace tradeKit::records {

bool IsDomestic(const std::string& code);
int ExchangeNo(const std::string& code);

// "卖出" for isSell 1, else "买入 ".
const char* DirectionText(int isSell);
// "套保" or "投机".
const char* HedgeText(int isHedge);
// The seconds in the computer's local time, "%Y-%m-%d %H:%M:%S"; empty when they cannot be
// broken down.
std::string LocalTimeText(uint32_t seconds);

}  // namespace tradeKit::records
