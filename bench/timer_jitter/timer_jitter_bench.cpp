// How late a 10 ms MessageMgr timer ticks on the main loop, idle and while another thread keeps
// posting messages (about 100 000 a second, in bursts of 100 every millisecond), against the
// baseline of a thread that sleeps to each deadline itself (clock_nanosleep to an absolute time)
// and drains the same load from a plain mutex-and-condition-variable queue after each wake-up.
//
// Every tick is measured against its own deadline. The timer keeps its phase: deadlines lie on the
// grid start + k * period, and a tick that comes late is not made up, so the tick after it belongs
// to the first grid point after it; the grid points skipped that way are lost ticks. A tick late
// by more than a period therefore counts with all its lateness. Counters are in microseconds,
// over every tick of every iteration, plus lost_ticks (total) and ticks (total).
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "qvEngine/MessageMgr.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTicks = 100;
constexpr auto kPeriod = std::chrono::milliseconds(10);

// Lateness of ticks at the given times against the grid of a timer started at start.
struct SLateness {
    std::vector<double> late_us;
    int64_t lost = 0;

    void Add(Clock::time_point start, const std::vector<Clock::time_point>& ticks) {
        Clock::time_point deadline = start + kPeriod;  // the first tick's
        for (size_t i = 0; i < ticks.size(); ++i) {
            if (i > 0) {
                // The first grid point after the previous tick; the loop read its clock a little
                // before we did, so a grid point between the two readings may be this tick's.
                Clock::time_point next = start + ((ticks[i - 1] - start) / kPeriod + 1) * kPeriod;
                if (ticks[i] < next && next - kPeriod > deadline) {
                    next -= kPeriod;
                }
                lost += (next - deadline) / kPeriod - 1;
                deadline = next;
            }
            late_us.push_back(
                std::chrono::duration<double, std::micro>(ticks[i] - deadline).count());
        }
    }

    void Report(benchmark::State& state) {
        std::sort(late_us.begin(), late_us.end());
        double sum = 0;
        for (double v : late_us) {
            sum += v;
        }
        const size_t n = late_us.size();
        state.counters["ticks"] = static_cast<double>(n);
        state.counters["lost_ticks"] = static_cast<double>(lost);
        state.counters["median_late_us"] = n == 0 ? 0 : late_us[n / 2];
        state.counters["mean_late_us"] = n == 0 ? 0 : sum / static_cast<double>(n);
        state.counters["p99_late_us"] = n == 0 ? 0 : late_us[n * 99 / 100];
        state.counters["max_late_us"] = n == 0 ? 0 : late_us.back();
    }
};

// Posts bursts of 100 messages every millisecond through post(i) until stopped.
class Load {
public:
    template <typename PostFn>
    Load(bool on, PostFn post) {
        if (on) {
            thread_ = std::thread([this, post] {
                while (!stop_) {
                    for (int i = 0; i < 100; ++i) {
                        post(static_cast<uintptr_t>(i));
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
        }
    }
    ~Load() { Stop(); }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class TickRecorder : public qvEngine::TimerObserver {
public:
    void OnTimer(unsigned) override { ticks.push_back(Clock::now()); }
    std::vector<Clock::time_point> ticks;
};

class Busy : public qvEngine::MsgObserver {
public:
    int OnMessage(unsigned, uintptr_t wParam, intptr_t) override {
        benchmark::DoNotOptimize(sum += wParam);
        return 1;
    }
    uintptr_t sum = 0;
};

void BM_TimerLateness(benchmark::State& state) {
    qvEngine::MessageMgr* mgr = qvEngine::MessageMgr::Instance();
    Busy busy;
    mgr->Reg(&busy, MSG_MARKET_TICK);
    SLateness lateness;
    for (auto _ : state) {
        Load load(state.range(0) != 0, [mgr](uintptr_t i) { mgr->Post(MSG_MARKET_TICK, i, 0); });
        TickRecorder recorder;
        const Clock::time_point start = Clock::now();
        const unsigned id = mgr->StartTimer(&recorder, static_cast<unsigned>(kPeriod.count()));
        mgr->Loop().RunUntil([&] { return recorder.ticks.size() >= kTicks; },
                             std::chrono::seconds(30));
        mgr->StopTimer(id);
        load.Stop();
        lateness.Add(start, recorder.ticks);
        mgr->Loop().RunUntil([] { return false; },
                             std::chrono::milliseconds(20));  // drain the load
    }
    mgr->UnReg(&busy);
    lateness.Report(state);
}
BENCHMARK(BM_TimerLateness)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The baseline's queue: a mutex, a condition variable and two vectors that trade places.
class BareQueue {
public:
    void Post(uintptr_t value) {
        bool was_empty;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            was_empty = queue_.empty();
            queue_.push_back(value);
        }
        if (was_empty) {
            ready_.notify_one();
        }
    }
    uintptr_t DrainNow() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            taken_.swap(queue_);
        }
        uintptr_t sum = 0;
        for (uintptr_t v : taken_) {
            benchmark::DoNotOptimize(sum += v);
        }
        taken_.clear();
        return sum;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<uintptr_t> queue_;  // guarded by mutex_
    std::vector<uintptr_t> taken_;
};

void BM_SleepUntilLateness(benchmark::State& state) {
    SLateness lateness;
    BareQueue queue;
    for (auto _ : state) {
        Load load(state.range(0) != 0, [&queue](uintptr_t i) { queue.Post(i); });
        std::vector<Clock::time_point> ticks;
        const Clock::time_point start = Clock::now();
        Clock::time_point deadline = start + kPeriod;
        while (ticks.size() < static_cast<size_t>(kTicks)) {
            const auto since_epoch = deadline.time_since_epoch();
            timespec at{};
            at.tv_sec = static_cast<time_t>(
                std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count());
            at.tv_nsec = static_cast<long>((since_epoch - std::chrono::seconds(at.tv_sec)).count());
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
            const Clock::time_point now = Clock::now();
            ticks.push_back(now);
            queue.DrainNow();
            deadline = start + ((now - start) / kPeriod + 1) * kPeriod;
        }
        load.Stop();
        queue.DrainNow();
        lateness.Add(start, ticks);
    }
    lateness.Report(state);
}
BENCHMARK(BM_SleepUntilLateness)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
