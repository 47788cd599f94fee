// The wait before the next reconnection attempt: 1000 ms, then 1000 ms plus twice a 6000 ms step,
// then three times the wait before (13000, 39000, 117000 ... ms), never more than ten minutes.
#pragma once

#include <algorithm>
#include <cstdint>

namespace tradeKit {

class GrowingDelay {
public:
    static constexpr int64_t kFirstMs = 1000;
    static constexpr int64_t kFirstStepMs = 6000;
    static constexpr int64_t kCapMs = 600000;

    unsigned Ms() const { return static_cast<unsigned>(delay_); }
    void Grow() {
        delay_ = std::min(delay_ + 2 * step_, kCapMs);
        step_ = delay_;
    }
    void Reset() {
        delay_ = kFirstMs;
        step_ = kFirstStepMs;
    }

private:
    int64_t delay_ = kFirstMs;
    int64_t step_ = kFirstStepMs;
};

}  // namespace tradeKit
