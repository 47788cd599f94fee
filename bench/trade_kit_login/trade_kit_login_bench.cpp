// The trading library's log-in against the simulated broker on loopback: from LoginServer to the
// listener's "登录完成", every step of the sequence included (authentication, gateway, heartbeat,
// market log-in and reference data, profile and tags, instruments, real-time server choice, trade
// data, strategies). Each iteration starts the library afresh (InitModule, not timed) and stops it
// afterwards (PrepareQuit, ExitModule).
//
// Counters: the whole log-in in ms (the goal: under 250 ms), the client's processor time in it
// (every thread of this process), and the moments of the main steps' notices from the start. The
// rest of the wall time is the simulated servers' (Python: RC4, GBK, JSON) and the loopback's.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "BrokerClient.h"

namespace {

double CpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

double MsBetween(qvbench::Clock::time_point from, qvbench::Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void BM_LoginToComplete(benchmark::State& state) {
    qvbench::BrokerClient client;
    if (!client.StartBroker(state)) {
        return;
    }
    double wall = 0;
    double cpu = 0;
    double authenticated = 0;
    double tradeData = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        tradeKit::InitModule();
        qvbench::LoginNotes notes;
        const double cpuBefore = CpuMs();
        const qvbench::Clock::time_point start = qvbench::Clock::now();
        const bool completed = client.LogIn(notes);
        const qvbench::Clock::time_point end = qvbench::Clock::now();
        const double cpuUsed = CpuMs() - cpuBefore;
        tradeKit::PrepareQuit();
        tradeKit::ExitModule();
        if (!completed) {
            state.SkipWithError("the log-in did not complete");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        wall += MsBetween(start, end);
        cpu += cpuUsed;
        authenticated += MsBetween(start, notes.At("验证通过", start));
        tradeData += MsBetween(start, notes.At("获取用户结算单...", start));
        ++rounds;
    }
    if (rounds > 0) {
        state.counters["login_ms"] = wall / rounds;
        state.counters["client_cpu_ms"] = cpu / rounds;
        state.counters["authenticated_ms"] = authenticated / rounds;
        state.counters["trade_data_ms"] = tradeData / rounds;
    }
}
BENCHMARK(BM_LoginToComplete)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
