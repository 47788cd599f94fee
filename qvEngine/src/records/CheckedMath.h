// Saturating 64-bit arithmetic for money and price amounts: an amount that would overflow stops at
// the int64 limit instead of wrapping into a wrong sign (signed overflow is undefined besides).
#pragma once

#include <cstdint>
#include <limits>

namespace qvEngine::checked {

inline int64_t Saturate(bool negative) {
    return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}

inline int64_t Add(int64_t a, int64_t b) {
    int64_t r;
    return __builtin_add_overflow(a, b, &r) ? Saturate(b < 0) : r;
}

inline int64_t Sub(int64_t a, int64_t b) {
    int64_t r;
    return __builtin_sub_overflow(a, b, &r) ? Saturate(b > 0) : r;
}

inline int64_t Mul(int64_t a, int64_t b) {
    int64_t r;
    return __builtin_mul_overflow(a, b, &r) ? Saturate((a < 0) != (b < 0)) : r;
}

}  // namespace qvEngine::checked
