// Posted-message dispatch through MessageMgr on the main loop against the baseline of a plain
// queue between threads (a mutex, a condition variable and two vectors that trade places and keep
// their capacity) that hands each message to the same observer by the same virtual call, measured
// in the same run: one thread posting and dispatching, and 1 to 4
// threads posting to a consumer. items_per_second is messages delivered.
//
// Delivery among other registrations: one message handed to its one observer while 0 to 1000
// registrations for other messages exist, through Send and through Processs (the step that
// delivers a posted message), against the baseline of one virtual call to that observer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <memory>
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
    void Post(const SMessage& m) {
        bool was_empty;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            was_empty = queue_.empty();
            queue_.push_back(m);
        }
        if (was_empty) {
            ready_.notify_one();
        }
    }

    // Waits up to timeout for a message, then delivers everything queued.
    template <typename Fn>
    int Drain(std::chrono::milliseconds timeout, Fn&& deliver) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            ready_.wait_for(lock, timeout, [this] { return !queue_.empty(); });
            taken_.swap(queue_);
        }
        for (const SMessage& m : taken_) {
            deliver(m);
        }
        const int n = static_cast<int>(taken_.size());
        taken_.clear();
        return n;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<SMessage> queue_;  // guarded by mutex_
    std::vector<SMessage> taken_;  // the consumer's
};

// Observers live in other modules: no path may inline their handler.
class CountingObserver : public qvEngine::MsgObserver {
public:
    __attribute__((noinline)) int OnMessage(unsigned, uintptr_t wParam, intptr_t) override {
        benchmark::DoNotOptimize(sum += wParam);
        ++count;
        return 1;
    }
    uintptr_t sum = 0;
    int64_t count = 0;
};

constexpr unsigned kMsg = MSG_MARKET_TICK;

// The baseline's delivery: the virtual call the product makes, on a target the optimiser cannot
// see.
void Deliver(qvEngine::MsgObserver* target, const SMessage& m) {
    benchmark::DoNotOptimize(target);
    target->OnMessage(m.Msg, m.WParam, m.LParam);
}

void BM_BareQueueOneThread(benchmark::State& state) {
    BareQueue queue;
    CountingObserver observer;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            queue.Post(SMessage{kMsg, static_cast<uintptr_t>(i), 0});
        }
        int got = 0;
        while (got < kBatch) {
            got += queue.Drain(std::chrono::milliseconds(0),
                               [&](const SMessage& m) { Deliver(&observer, m); });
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
    CountingObserver observer;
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
            got += queue.Drain(std::chrono::milliseconds(100),
                               [&](const SMessage& m) { Deliver(&observer, m); });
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

// Registrations of other observers for other message numbers, removed when it goes.
class OtherRegistrations {
public:
    OtherRegistrations(qvEngine::MessageMgr* mgr, int n) : mgr_(mgr) {
        for (int i = 0; i < n; ++i) {
            mgr_->Reg(&others_, static_cast<unsigned>(10000 + i));
        }
    }
    ~OtherRegistrations() { mgr_->UnReg(&others_); }

private:
    qvEngine::MessageMgr* mgr_;
    CountingObserver others_;
};

void BM_OneVirtualCall(benchmark::State& state) {
    CountingObserver observer;
    qvEngine::MsgObserver* target = &observer;
    for (auto _ : state) {
        benchmark::DoNotOptimize(target);
        target->OnMessage(kMsg, 1, 0);
    }
    benchmark::DoNotOptimize(observer.count);
}
BENCHMARK(BM_OneVirtualCall);

void BM_SendAmongRegistrations(benchmark::State& state) {
    qvEngine::MessageMgr* mgr = qvEngine::MessageMgr::Instance();
    OtherRegistrations others(mgr, static_cast<int>(state.range(0)));
    CountingObserver observer;
    mgr->Reg(&observer, kMsg);
    for (auto _ : state) {
        mgr->Send(kMsg, 1, 0);
    }
    mgr->UnReg(&observer);
    if (observer.count != state.iterations()) {
        state.SkipWithError("a message went astray");
    }
}
BENCHMARK(BM_SendAmongRegistrations)->Arg(0)->Arg(10)->Arg(100)->Arg(1000);

void BM_ProcesssAmongRegistrations(benchmark::State& state) {
    qvEngine::MessageMgr* mgr = qvEngine::MessageMgr::Instance();
    OtherRegistrations others(mgr, static_cast<int>(state.range(0)));
    CountingObserver observer;
    mgr->Reg(&observer, kMsg);
    for (auto _ : state) {
        benchmark::DoNotOptimize(mgr->Processs(kMsg, 1, 0));
    }
    mgr->UnReg(&observer);
    if (observer.count != state.iterations()) {
        state.SkipWithError("a message went astray");
    }
}
BENCHMARK(BM_ProcesssAmongRegistrations)->Arg(0)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
