#include "qvTime/CServerTime.h"

#include <atomic>
#include <ctime>

namespace {

constexpr unsigned kBeijinOffset = 28800;
constexpr unsigned kSecondsPerDay = 86400;

// The tick counts in 64 bits, so it never wraps (a 32-bit millisecond counter would jump back
// after 49.7 days and the clock with it). CLOCK_BOOTTIME never steps back and, unlike
// CLOCK_MONOTONIC, keeps counting while the machine sleeps: after a suspend the server clock must
// have run on by the time slept.
uint64_t BootTickMilliseconds() {
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) {
        clock_gettime(CLOCK_MONOTONIC, &now);
    }
    return static_cast<uint64_t>(now.tv_sec) * 1000u +
           static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

std::atomic<uint64_t> g_settingCounter{0};

// The last GetServerTime of this thread: which setting it read and how far the clock had run.
struct SLastReading {
    uint64_t Setting = 0;
    uint64_t ElapsedMs = 0;
};
thread_local SLastReading t_lastReading;

}  // namespace

CServerTime::CServerTime() : CServerTime(BootTickMilliseconds) {}

CServerTime::CServerTime(TickSource tick) : tick_(std::move(tick)) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Until the server sets it, the clock runs on the machine's own time, cut to 32 bits.
    SetBaseLocked(static_cast<unsigned>(time(nullptr)));
}

CServerTime::~CServerTime() = default;

void CServerTime::SetBaseLocked(unsigned seconds) {
    baseTime_ = seconds;
    tickAtBase_ = tick_();
    setting_ = g_settingCounter.fetch_add(1, std::memory_order_relaxed) + 1;
}

void CServerTime::SetServerTime(unsigned seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    SetBaseLocked(seconds);
}

unsigned CServerTime::GetBaseTime() {
    std::lock_guard<std::mutex> lock(mutex_);
    return baseTime_;
}

unsigned CServerTime::GetServerTime() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Read under the lock, so the tick is never older than the setting it is measured from.
    const uint64_t now = tick_();
    const uint64_t elapsed = now >= tickAtBase_ ? now - tickAtBase_ : 0;
    t_lastReading = SLastReading{setting_, elapsed};
    // Whole seconds, truncated: exactly what scaling by 0.001 and cutting toward zero means.
    return baseTime_ + static_cast<unsigned>(elapsed / 1000);
}

int CServerTime::GetMilliseconds() {
    std::lock_guard<std::mutex> lock(mutex_);
    // No reading of this setting on this thread yet: the clock has run no milliseconds past it.
    if (t_lastReading.Setting != setting_) {
        return 0;
    }
    return static_cast<int>(t_lastReading.ElapsedMs % 1000);
}

unsigned CServerTime::GetDayStart() {
    return GetDayStartOf(GetBaseTime());
}

unsigned CServerTime::GetNextDayStart() {
    return GetDayStart() + kSecondsPerDay;
}

unsigned CServerTime::GetDayStartOf(unsigned t) {
    return t - (t + kBeijinOffset) % kSecondsPerDay;
}

unsigned CServerTime::GetDayEndOf(unsigned t) {
    return GetDayStartOf(t) + kSecondsPerDay - 1;
}
