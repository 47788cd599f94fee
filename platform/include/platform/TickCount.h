// The system tick counter: milliseconds of the monotonic clock, wrapping at 2^32 like the
// Windows tick count that link status records carry.
#pragma once

#include <cstdint>

namespace platform {

uint32_t GetTickCount();

}  // namespace platform
