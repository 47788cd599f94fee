#include "qvEngine/ByteOrder.h"

#include <atomic>
#include <bit>

namespace {

// The host order, established on the first call and remembered; every call stores the same value.
enum HostOrder : int { kUnknown = 0, kLittle = 1, kBig = 2 };
std::atomic<int> g_host_order{kUnknown};

bool HostIsLittle() {
    int order = g_host_order.load(std::memory_order_relaxed);
    if (order == kUnknown) {
        const uint16_t probe = 1;
        order = *reinterpret_cast<const uint8_t*>(&probe) == 1 ? kLittle : kBig;
        g_host_order.store(order, std::memory_order_relaxed);
    }
    return order == kLittle;
}

template <typename T>
T FromLittle(T v) {
    if (HostIsLittle()) {
        return v;
    }
    using U = std::make_unsigned_t<T>;
    U u = static_cast<U>(v);
    U r = 0;
    for (size_t i = 0; i < sizeof(T); ++i) {
        r = static_cast<U>((r << 8) | (u & 0xFF));
        u = static_cast<U>(u >> 8);
    }
    return static_cast<T>(r);
}

}  // namespace

int16_t letohs(int16_t v) {
    return FromLittle(v);
}
int32_t letohl(int32_t v) {
    return FromLittle(v);
}
int64_t letohll(int64_t v) {
    return FromLittle(v);
}
