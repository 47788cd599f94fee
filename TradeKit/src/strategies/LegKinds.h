// The kinds of a stop leg (WinlossStrategy::Type).
#pragma once

namespace tradeKit {

inline constexpr int kFixedLeg = 0;
inline constexpr int kTrailingLeg = 1;

}  // namespace tradeKit
