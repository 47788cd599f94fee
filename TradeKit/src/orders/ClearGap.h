// The least time between two clears. The first clear is never held back, whenever the machine
// started.
#pragma once

#include <cstdint>

namespace tradeKit {

class ClearGap {
public:
    static constexpr uint32_t kGapMs = 5000;
    // True, remembering `now`, when no clear passed yet or kGapMs have passed since the last
    // (a wrapping millisecond tick).
    bool Pass(uint32_t now);

private:
    bool passed_ = false;
    uint32_t last_ = 0;
};

}  // namespace tradeKit
