// The stop of a check: a flag that the worker's blocking steps check first, and an eventfd that
// wakes a step waiting in poll(). Set once, from the dialog thread, when the dialog closes.
#pragma once

#include <atomic>

namespace netcheck {

class StopSignal {
public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    void Stop();
    bool Stopped() const { return stopped_.load(); }
    // Readable once Stop() was called; -1 when no eventfd could be made (waits then end only by
    // their own time limits).
    int Fd() const { return fd_; }

private:
    std::atomic<bool> stopped_{false};
    int fd_ = -1;
};

}  // namespace netcheck
