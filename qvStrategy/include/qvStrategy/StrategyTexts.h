// Display texts of strategies: the kind names and the price and money formatters the
// descriptions use.
#pragma once

#include <cstdint>
#include <string>

namespace qvEngine {

// "时间", "止盈", ... by EStrategyType; the empty text for 15 and for any value not a kind.
std::string StrategyTypeName(int type);

// The price with `decimals` places, exactly ("123.45" for 2 and 12345); the empty text for
// decimals outside 0..18 (an instrument the market node does not have gives -1).
std::string PriceText(int decimals, int64_t value);

// Hundredths as an amount with two decimals ("-0.05").
std::string MoneyText(int64_t hundredths);

// Mode 0 "点数:" + PriceText of value, 1 "点差:" + PriceText of value, 2 "百分比:5.00%" of
// rate, any other mode the empty text. The price and the rate come apart, so that a price is
// never rounded through a double.
std::string WinLoseValueText(uint32_t mode, int64_t value, double rate, int decimals);

}  // namespace qvEngine
