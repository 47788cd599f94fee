// The loop's repeating timers: a min-heap of deadlines over a map of live timers. Cancelled or
// rescheduled timers leave stale heap entries behind, which are skipped when they surface and
// swept out when they outnumber the live ones.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <queue>
#include <unordered_map>
#include <vector>

namespace qvEngine {

class TimerQueue {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Id = uint64_t;

    struct STimer {
        std::chrono::nanoseconds Period;
        TimePoint Deadline;
        uint64_t Generation = 0;
        std::function<void()> OnTick;
    };

    // Starts a timer whose first deadline is now + period; period must be positive.
    Id Add(TimePoint now, std::chrono::nanoseconds period, std::function<void()> onTick);
    bool Cancel(Id id);
    // Deadline of the earliest live timer.
    std::optional<TimePoint> Earliest();
    // When the earliest live timer is due at now: moves its deadline to the first multiple of its
    // period after now (missed ticks are not made up) and returns it, to be ticked once. The
    // shared pointer keeps the callback alive while a tick cancels its own timer.
    std::shared_ptr<STimer> TakeDue(TimePoint now);

    size_t LiveCount() const { return timers_.size(); }

private:
    struct SHeapEntry {
        TimePoint Deadline;
        uint64_t Sequence;  // keeps equal deadlines in the order they were scheduled
        Id TimerId;
        uint64_t Generation;
        bool operator>(const SHeapEntry& o) const {
            return Deadline != o.Deadline ? Deadline > o.Deadline : Sequence > o.Sequence;
        }
    };

    void Schedule(Id id, STimer& timer);
    bool IsStale(const SHeapEntry& entry) const;
    void DropStaleTop();
    void SweepIfMostlyStale();

    std::priority_queue<SHeapEntry, std::vector<SHeapEntry>, std::greater<SHeapEntry>> heap_;
    std::unordered_map<Id, std::shared_ptr<STimer>> timers_;
    Id next_id_ = 1;
    uint64_t next_sequence_ = 0;
};

}  // namespace qvEngine
