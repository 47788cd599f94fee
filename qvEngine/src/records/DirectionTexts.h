// The direction column's texts of the order and fill lists. "买入 " keeps its trailing blank: the
// list columns are aligned on it.
#pragma once

namespace qvEngine::direction_text {

inline constexpr const char* kBuy = "买入 ";
inline constexpr const char* kSell = "卖出";

}  // namespace qvEngine::direction_text
