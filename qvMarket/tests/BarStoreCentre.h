// The bar store's centre index, which the bar-store tests count their slots from.
#pragma once

#include <cstdint>

#include "kline/BarStore.h"

namespace market {

inline constexpr uint32_t C = CBarStore::kCentre;

}  // namespace market
