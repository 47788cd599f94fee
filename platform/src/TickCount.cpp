#include "platform/TickCount.h"

#include <chrono>

namespace platform {

uint32_t GetTickCount() {
    const auto since_boot = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since_boot).count());
}

}  // namespace platform
