// The status codes in the result element of the trade gateway's answers.
#pragma once

namespace qvtrader {

inline constexpr int kStatusSuccess = 10000;
inline constexpr int kStatusFailure = 10001;
inline constexpr int kStatusPartial = 10003;  // one part of several; more follow

}  // namespace qvtrader
