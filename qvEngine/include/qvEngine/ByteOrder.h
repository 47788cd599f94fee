// Little-endian <-> host order. The quote stream is little-endian; on a little-endian host these
// return their argument unchanged, on a big-endian host with its bytes reversed.
#pragma once

#include <cstdint>

int16_t letohs(int16_t v);
int32_t letohl(int32_t v);
int64_t letohll(int64_t v);

// The reverse direction is the same byte swap.
inline int16_t htoles(int16_t v) {
    return letohs(v);
}
inline int32_t htolel(int32_t v) {
    return letohl(v);
}
inline int64_t htolell(int64_t v) {
    return letohll(v);
}
