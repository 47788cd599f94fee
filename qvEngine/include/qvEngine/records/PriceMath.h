// Fixed-point prices and money.
//
// A price is a signed 64-bit integer with the instrument's number of decimals; money is a signed
// 64-bit count of hundredths (cents). Both helpers work on integers only, so that a result never
// depends on how a double happens to round.
#pragma once

#include <cstdint>
#include <string>

namespace qvEngine {

// The largest decimal count a 64-bit amount can carry (10^18 still fits).
constexpr int kMaxPriceDecimals = 18;

// Rescales an amount with `decimals` places to cents, rounding half away from zero.
// Decimals outside 0..18 give 0; an amount that no longer fits saturates at the int64 limits.
int64_t ToCents(int decimals, int64_t value);

// The amount as a decimal text with exactly `decimals` places ("1234.56", "-0.05", "5").
// Decimals outside 0..18 give an empty text.
std::string FormatPrice(int decimals, int64_t value);

}  // namespace qvEngine
