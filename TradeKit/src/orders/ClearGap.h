// The least time between two clears. The first clear is never held back, whenever the machine
// started.
#pragma once

#include <cstdint>

namespace tradeKit {

class ClearGap {
public:
    static constexpr uint32_t kGapMs = 5000;
    // True when no clear was sent yet or kGapMs have passed since the last one sent (a wrapping
    // millisecond tick).
    bool Allows(uint32_t now) const;
    // A clear was sent at `now`: the gap starts there. A clear that did not go out starts none.
    void Sent(uint32_t now);

private:
    bool passed_ = false;
    uint32_t last_ = 0;
};

}  // namespace tradeKit
