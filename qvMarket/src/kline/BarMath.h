// Overflow-safe arithmetic of bar volumes and turnovers: a value that would not fit stops at the
// int64 limit instead of wrapping into a wrong sign.
#pragma once

#include <cstdint>

namespace market {

int64_t SaturatingAdd(int64_t a, int64_t b);

// multiplier x volume x price, with the price's decimals rescaled to hundredths (rounded half away
// from zero). The product is formed in 128 bits, so only a result that does not fit saturates.
// Decimals outside 0..18 give 0.
int64_t TurnoverCents(int64_t multiplier, int64_t volume, int64_t price, int decimals);

}  // namespace market
