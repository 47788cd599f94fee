// The server clock, node type 5: the broker server's idea of the current time in whole seconds
// since 1970 UTC, kept without asking the server again. The authentication answer sets a base time
// and the clock runs on from it with a millisecond tick; until then it runs on the machine's clock.
//
// Threads: the main thread sets and reads the clock, and the speed-test thread reads it for its
// log lines. Every field is read and written under one mutex, so a reader never sees the base time
// of one setting with the tick of another, and no field is touched without synchronisation; the
// lock covers a tick read and a few additions and never calls out, so it cannot take part in a lock
// cycle with the logs that call the clock. The reading that GetMilliseconds reports is kept per
// thread: GetServerTime followed by GetMilliseconds on one thread belong to the same moment even
// when another thread reads the clock in between.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

#include "qvEngine/nodes/qvTime.h"

class CServerTime : public qvTime {
public:
    // Milliseconds of a counter that never steps back.
    using TickSource = std::function<uint64_t()>;

    // Runs on the machine's boot-time tick.
    CServerTime();
    // Runs on the given tick (tests step it by hand).
    explicit CServerTime(TickSource tick);
    ~CServerTime() override;

    void Init() override {}
    void Release() override {}

    void SetServerTime(unsigned seconds) override;
    unsigned GetBaseTime() override;
    unsigned GetServerTime() override;
    int GetMilliseconds() override;
    unsigned GetDayStart() override;
    unsigned GetNextDayStart() override;
    unsigned GetDayStartOf(unsigned t) override;
    unsigned GetDayEndOf(unsigned t) override;

private:
    // Takes base time and tick together; the caller holds mutex_.
    void SetBaseLocked(unsigned seconds);

    std::mutex mutex_;
    TickSource tick_;
    unsigned baseTime_ = 0;
    uint64_t tickAtBase_ = 0;
    // Identifies the current setting, unique in the process, so that a thread's last reading is
    // recognised as belonging to this clock and this setting.
    uint64_t setting_ = 0;
};
