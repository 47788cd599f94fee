// The node's data lock: its holder takes it again, and it keeps other threads out until the
// holder's last unlock.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "DataLock.h"

namespace {

// Threads add to a plain counter under the lock, taken twice over: any overlap loses additions.
TEST(DataLock, ExcludesOtherThreadsAndCountsReentry) {
    market::CDataLock lock;
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                lock.lock();
                lock.lock();
                const long seen = counter;
                lock.unlock();  // still held once
                counter = seen + 1;
                lock.unlock();
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(counter, long{kThreads} * kRounds);
}

// A thread waiting for the lock gets it once the holder lets go of its last hold, and not before.
TEST(DataLock, AWaiterGetsTheLockAtTheHoldersLastUnlock) {
    market::CDataLock lock;
    std::atomic<int> stage{0};
    lock.lock();
    lock.lock();
    std::thread waiter([&] {
        stage = 1;
        lock.lock();
        stage = 2;
        lock.unlock();
    });
    while (stage.load() == 0) {
        std::this_thread::yield();
    }
    lock.unlock();
    for (int i = 0; i < 1000; ++i) {
        std::this_thread::yield();
    }
    EXPECT_EQ(stage.load(), 1);  // still held once
    lock.unlock();
    waiter.join();
    EXPECT_EQ(stage.load(), 2);
    lock.lock();  // free again for this thread
    lock.unlock();
}

}  // namespace
