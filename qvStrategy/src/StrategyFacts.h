// What the strategy records and the codec ask other nodes. Each node is looked up at every call;
// without one the answers are those of an unknown instrument, so records and codec also work
// before the modules are loaded and in tests without them.
#pragma once

#include <string>

namespace qvstrategy {

// The market node's price decimals of the instrument; -1 when unknown.
int PriceDecimals(const std::string& instrument);
// The code of a market instrument id; empty when unknown.
std::string InstrumentCode(int marketId);
// The server's currency code of the instrument's currency ("CNY"); empty when unknown.
std::string CurrencyText(const std::string& instrument);

}  // namespace qvstrategy
