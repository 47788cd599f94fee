// What the records' texts and conversions ask the market node, and the texts they share. Without a
// market node no code is domestic and none is on an exchange.
#pragma once

#include <string>

namespace tradeKit::records {

bool IsDomestic(const std::string& code);
int ExchangeNo(const std::string& code);

// "卖出" for isSell 1, else "买入 ".
const char* DirectionText(int isSell);
// "套保" or "投机".
const char* HedgeText(int isHedge);
}  // namespace tradeKit::records
