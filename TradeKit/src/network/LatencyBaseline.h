// The baseline taken off the trade link's latency while the gateway drives the heartbeat (the
// measured round trip then includes the gateway's own pace). Samples fall into 5000 ms buckets;
// five samples in a row in one bucket make that bucket the new base.
#pragma once

#include <cstdint>

namespace tradeKit {

class LatencyBaseline {
public:
    static constexpr int64_t kStartBaseMs = 20000;
    static constexpr int64_t kBucketMs = 5000;
    static constexpr int kSamplesToMove = 5;

    // The corrected latency of one sample (ms), never negative. An unknown latency (negative) is
    // no sample: it is returned as it is.
    int64_t Correct(int64_t rawMs) {
        if (rawMs < 0) {
            return rawMs;
        }
        const int64_t bucket = ((rawMs / 1000 + 1) * 1000) / kBucketMs * kBucketMs;
        ++count_;
        if (count_ == 1) {
            bucket_ = bucket;
        } else if (bucket != bucket_) {
            count_ = 1;
            bucket_ = bucket;
        } else if (count_ == kSamplesToMove) {
            base_ = bucket_;
            count_ = 0;
        }
        return rawMs > base_ ? rawMs - base_ : 0;
    }
    int64_t Base() const { return base_; }

private:
    int64_t base_ = kStartBaseMs;
    int64_t bucket_ = 0;
    int count_ = 0;
};

}  // namespace tradeKit
