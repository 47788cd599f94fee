// The market node's data lock: the thread that holds it may take it again (the trading library
// locks it around calls that lock it themselves). Lighter than std::recursive_mutex on the quote
// path, which takes it once per tick: a word taken with one atomic exchange (a waiter sleeps on it
// in the kernel), and a re-entry that only counts.
#pragma once

#include <atomic>
#include <thread>

#include "qvEngine/Check.h"

namespace market {

class CDataLock {
public:
    void lock() {
        const std::thread::id me = std::this_thread::get_id();
        // Only this thread ever stores its own id, so a relaxed read that finds it is its own.
        if (owner_.load(std::memory_order_relaxed) == me) {
            ++depth_;
            return;
        }
        int free = kFree;
        if (!state_.compare_exchange_strong(free, kHeld, std::memory_order_acquire)) {
            Wait();
        }
        owner_.store(me, std::memory_order_relaxed);
        depth_ = 1;
    }
    void unlock() {
        QV_DCHECK(depth_ > 0 &&
                  owner_.load(std::memory_order_relaxed) == std::this_thread::get_id());
        if (--depth_ == 0) {
            owner_.store(std::thread::id(), std::memory_order_relaxed);
            if (state_.exchange(kFree, std::memory_order_release) == kWaitedFor) {
                Wake();
            }
        }
    }

private:
    enum : int { kFree = 0, kHeld = 1, kWaitedFor = 2 };

    void Wait();  // until this thread holds the word
    void Wake();  // one waiter

    std::atomic<int> state_{kFree};
    std::atomic<std::thread::id> owner_{};
    int depth_ = 0;  // the holder's
};

}  // namespace market
