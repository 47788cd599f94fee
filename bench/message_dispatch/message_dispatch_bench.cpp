// Posted-message dispatch through MessageMgr on the main loop against the bare baseline of a
// mutex-guarded deque with an eventfd wake-up, measured in the same run: one thread posting and
// dispatching, and 1 to 4 threads posting to a consumer. items_per_second is messages delivered.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "qvEngine/MessageMgr.h"

namespace {

constexpr int kBatch = 1000;          // messages per iteration on one thread
constexpr int kPerProducer = 100000;  // messages per producer thread and iteration

struct SMessage {
    unsigned Msg;
    uintptr_t WParam;
    intptr_t LParam;
};

// The baseline: what a hand-written queue between threads costs.
class BareQueue {
public:
    BareQueue() : wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~BareQueue() { close(wake_); }

    void Post(const SMessage& m) {
        bool was_empty;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            was_empty = queue_.empty();
            queue_.push_back(m);
        }
        if (was_empty) {
            const uint64_t one = 1;
            benchmark::DoNotOptimize(write(wake_, &one, sizeof(one)));
        }
    }

    // Waits up to timeout_ms for the eventfd, then delivers everything queued.
    template <typename Fn>
    int Drain(int timeout_ms, Fn&& deliver) {
        pollfd p{wake_, POLLIN, 0};
        if (poll(&p, 1, timeout_ms) == 1) {
            uint64_t value;
            benchmark::DoNotOptimize(read(wake_, &value, sizeof(value)));
        }
        std::deque<SMessage> taken;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            taken.swap(queue_);
        }
        for (const SMessage& m : taken) {
            deliver(m);
        }
        return static_cast<int>(taken.size());
    }

private:
    int wake_;
    std::mutex mutex_;
    std::deque<SMessage> queue_;
};

class CountingObserver : public qvEngine::MsgObserver {
public:
    int OnMessage(unsigned, uintptr_t wParam, intptr_t) override {
        benchmark::DoNotOptimize(sum += wParam);
        ++count;
        return 1;
    }
    uintptr_t sum = 0;
    int64_t count = 0;
};

constexpr unsigned kMsg = MSG_MARKET_TICK;

void BM_BareQueueOneThread(benchmark::State& state) {
    BareQueue queue;
    uintptr_t sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            queue.Post(SMessage{kMsg, static_cast<uintptr_t>(i), 0});
        }
        int got = 0;
        while (got < kBatch) {
            got += queue.Drain(
                0, [&](const SMessage& m) { benchmark::DoNotOptimize(sum += m.WParam); });
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_BareQueueOneThread);

void BM_MessageMgrOneThread(benchmark::State& state) {
    qvEngine::MessageMgr* mgr = qvEngine::MessageMgr::Instance();
    CountingObserver observer;
    mgr->Reg(&observer, kMsg);
    for (auto _ : state) {
        const int64_t target = observer.count + kBatch;
        for (int i = 0; i < kBatch; ++i) {
            mgr->Post(kMsg, static_cast<uintptr_t>(i), 0);
        }
        while (observer.count < target) {
            mgr->Loop().RunReady();
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_MessageMgrOneThread);

void BM_BareQueueAcrossThreads(benchmark::State& state) {
    const int producers = static_cast<int>(state.range(0));
    BareQueue queue;
    uintptr_t sum = 0;
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int t = 0; t < producers; ++t) {
            threads.emplace_back([&queue] {
                for (int i = 0; i < kPerProducer; ++i) {
                    queue.Post(SMessage{kMsg, static_cast<uintptr_t>(i), 0});
                }
            });
        }
        int64_t got = 0;
        while (got < int64_t(producers) * kPerProducer) {
            got += queue.Drain(
                100, [&](const SMessage& m) { benchmark::DoNotOptimize(sum += m.WParam); });
        }
        for (auto& t : threads) {
            t.join();
        }
    }
    state.SetItemsProcessed(state.iterations() * producers * kPerProducer);
}
BENCHMARK(BM_BareQueueAcrossThreads)->Arg(1)->Arg(2)->Arg(4)->UseRealTime();

void BM_MessageMgrAcrossThreads(benchmark::State& state) {
    const int producers = static_cast<int>(state.range(0));
    qvEngine::MessageMgr* mgr = qvEngine::MessageMgr::Instance();
    CountingObserver observer;
    mgr->Reg(&observer, kMsg);
    for (auto _ : state) {
        const int64_t target = observer.count + int64_t(producers) * kPerProducer;
        std::vector<std::thread> threads;
        for (int t = 0; t < producers; ++t) {
            threads.emplace_back([mgr] {
                for (int i = 0; i < kPerProducer; ++i) {
                    mgr->Post(kMsg, static_cast<uintptr_t>(i), 0);
                }
            });
        }
        while (observer.count < target) {
            mgr->Loop().RunOnce(std::chrono::milliseconds(100));
        }
        for (auto& t : threads) {
            t.join();
        }
    }
    state.SetItemsProcessed(state.iterations() * producers * kPerProducer);
}
BENCHMARK(BM_MessageMgrAcrossThreads)->Arg(1)->Arg(2)->Arg(4)->UseRealTime();

}  // namespace
