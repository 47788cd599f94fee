#include "DataLock.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace market {

namespace {

long Futex(std::atomic<int>& word, int op, int value) {
    static_assert(sizeof(std::atomic<int>) == sizeof(int));
    return syscall(SYS_futex, reinterpret_cast<int*>(&word), op | FUTEX_PRIVATE_FLAG, value,
                   nullptr, nullptr, 0);
}

}  // namespace

// The word is taken as waited for, so that its holder wakes a sleeper when it lets it go (one
// wake-up more than needed at worst). A sleep that finds the word changed returns at once.
void CDataLock::Wait() {
    while (state_.exchange(kWaitedFor, std::memory_order_acquire) != kFree) {
        Futex(state_, FUTEX_WAIT, kWaitedFor);
    }
}

void CDataLock::Wake() {
    Futex(state_, FUTEX_WAKE, 1);
}

}  // namespace market
