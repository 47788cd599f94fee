// How late a 10 ms MessageMgr timer ticks on the main loop, idle and while another thread keeps
// posting messages (about 100 000 a second, in bursts of 100 every millisecond). Lateness is the
// tick's time minus its deadline on the timer's grid; counters are in microseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "qvEngine/MessageMgr.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTicks = 100;
constexpr auto kPeriod = std::chrono::milliseconds(10);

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
    const bool loaded = state.range(0) != 0;
    qvEngine::MessageMgr* mgr = qvEngine::MessageMgr::Instance();
    Busy busy;
    mgr->Reg(&busy, MSG_MARKET_TICK);
    std::vector<double> late_us;
    for (auto _ : state) {
        std::atomic<bool> stop{false};
        std::thread load;
        if (loaded) {
            load = std::thread([&] {
                while (!stop) {
                    for (int i = 0; i < 100; ++i) {
                        mgr->Post(MSG_MARKET_TICK, static_cast<uintptr_t>(i), 0);
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
        }
        TickRecorder recorder;
        const Clock::time_point start = Clock::now();
        const unsigned id = mgr->StartTimer(&recorder, static_cast<unsigned>(kPeriod.count()));
        mgr->Loop().RunUntil([&] { return recorder.ticks.size() >= kTicks; },
                             std::chrono::seconds(30));
        mgr->StopTimer(id);
        stop = true;
        if (load.joinable()) {
            load.join();
        }
        // Deadlines lie on the grid start + k * period (the timer keeps its phase).
        for (const Clock::time_point& t : recorder.ticks) {
            const auto since = t - start;
            const auto deadline = (since / kPeriod) * kPeriod;
            late_us.push_back(std::chrono::duration<double, std::micro>(since - deadline).count());
        }
        mgr->Loop().RunUntil([] { return false; },
                             std::chrono::milliseconds(20));  // drain the load
    }
    mgr->UnReg(&busy);
    std::sort(late_us.begin(), late_us.end());
    double sum = 0;
    for (double v : late_us) {
        sum += v;
    }
    state.counters["mean_late_us"] = late_us.empty() ? 0 : sum / late_us.size();
    state.counters["p99_late_us"] = late_us.empty() ? 0 : late_us[late_us.size() * 99 / 100];
    state.counters["max_late_us"] = late_us.empty() ? 0 : late_us.back();
}
BENCHMARK(BM_TimerLateness)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
