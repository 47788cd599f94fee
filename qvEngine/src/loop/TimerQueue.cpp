#include "TimerQueue.h"

namespace qvEngine {

TimerQueue::Id TimerQueue::Add(TimePoint now,
                               std::chrono::nanoseconds period,
                               std::function<void()> onTick) {
    auto timer = std::make_shared<STimer>();
    timer->Period = period;
    timer->Deadline = now + period;
    timer->OnTick = std::move(onTick);
    const Id id = next_id_++;
    Schedule(id, *timer);
    timers_.emplace(id, std::move(timer));
    return id;
}

bool TimerQueue::Cancel(Id id) {
    if (timers_.erase(id) == 0) {
        return false;
    }
    SweepIfMostlyStale();
    return true;
}

std::optional<TimerQueue::TimePoint> TimerQueue::Earliest() {
    DropStaleTop();
    if (heap_.empty()) {
        return std::nullopt;
    }
    return heap_.top().Deadline;
}

std::shared_ptr<TimerQueue::STimer> TimerQueue::TakeDue(TimePoint now) {
    DropStaleTop();
    if (heap_.empty() || heap_.top().Deadline > now) {
        return nullptr;
    }
    const Id id = heap_.top().TimerId;
    heap_.pop();
    std::shared_ptr<STimer> timer = timers_.at(id);
    // Keep the phase: the next deadline is the first one on the original grid after now.
    const auto late = now - timer->Deadline;
    timer->Deadline += timer->Period * (late / timer->Period + 1);
    Schedule(id, *timer);
    return timer;
}

void TimerQueue::Schedule(Id id, STimer& timer) {
    ++timer.Generation;
    heap_.push(SHeapEntry{timer.Deadline, next_sequence_++, id, timer.Generation});
}

bool TimerQueue::IsStale(const SHeapEntry& entry) const {
    auto it = timers_.find(entry.TimerId);
    return it == timers_.end() || it->second->Generation != entry.Generation;
}

void TimerQueue::DropStaleTop() {
    while (!heap_.empty() && IsStale(heap_.top())) {
        heap_.pop();
    }
}

// Timers started and stopped again long before their deadlines would otherwise pile up entries.
void TimerQueue::SweepIfMostlyStale() {
    if (heap_.size() < 64 || heap_.size() < 2 * timers_.size()) {
        return;
    }
    std::vector<SHeapEntry> live;
    live.reserve(timers_.size());
    while (!heap_.empty()) {
        if (!IsStale(heap_.top())) {
            live.push_back(heap_.top());
        }
        heap_.pop();
    }
    for (const SHeapEntry& entry : live) {
        heap_.push(entry);
    }
}

}  // namespace qvEngine
