// The logged-in user and the trader node, as the read side of the library reaches them.
#pragma once

#include "qvEngine/trade/CapitalRecords.h"

class qvTrader;

namespace tradeKit::data {

// The logged-in user's capital record of the currency, or null (also without a trader node).
SCapitalParam* FindUserCapital(int currency);

// Saturating money arithmetic: a result past the int64 range stops at the limit and is logged
// with the operation's name.
int64_t AddMoney(int64_t a, int64_t b, const char* operation);
int64_t MulMoney(int64_t a, int64_t b, const char* operation);
// The limit a result past the range stops at (logged with the operation's name).
int64_t Saturate(bool negative, const char* operation);

}  // namespace tradeKit::data
