// The commission of an open lot as the client computes it from the user's commission rates:
//
//   volume x perLot  +  volume x (unit x price x byValue, rescaled from price units to cents)
//
// perLot is in cents per lot, byValue a fraction of the turnover, unit the contract multiplier,
// price fixed point with `decimals` places. Each of the two terms is rounded to whole cents half
// away from zero (the per-lot turnover term before it is multiplied by the volume). The arithmetic
// is exact: both rates are taken as decimals with at most ten places and multiplied as integers,
// so 38.5 never becomes 38.4999. A rate that is unset (RATE_UNSET) counts as 0; negative decimals
// give no turnover term; a result beyond the 64-bit range stops at the limit.
#pragma once

#include <cstdint>

namespace qvtrader {

int64_t LotCommission(double perLot,
                      double byValue,
                      int unit,
                      int64_t price,
                      int decimals,
                      uint32_t volume);

}  // namespace qvtrader
