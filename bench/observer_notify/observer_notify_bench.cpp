// Cost of a notification through a subject (a walk over weak entries, a liveness check and the
// interface found when the entry was first notified through it) against the baseline of one
// virtual call per observer on the same observers. The
// baseline's calls are real: each target pointer is hidden from the optimiser before its call, so
// the call can be neither removed nor resolved at compile time, and Update is never inlined.
#include <benchmark/benchmark.h>

#include <memory>

#include "qvEngine/ObserverInterfaces.h"

namespace {

// Observers live in other modules, so neither path may inline their Update.
class Sink : public qvEngine::IBasicStrObserver {
public:
    __attribute__((noinline)) void Update(const std::string& text) override {
        benchmark::DoNotOptimize(last = text.size());
    }
    size_t last = 0;
};

std::vector<std::unique_ptr<Sink>> MakeSinks(int n) {
    std::vector<std::unique_ptr<Sink>> sinks;
    for (int i = 0; i < n; ++i) {
        sinks.push_back(std::make_unique<Sink>());
    }
    return sinks;
}

void BM_DirectVirtualCalls(benchmark::State& state) {
    auto sinks = MakeSinks(static_cast<int>(state.range(0)));
    std::vector<qvEngine::IBasicStrObserver*> targets;
    for (auto& s : sinks) {
        targets.push_back(s.get());
    }
    const std::string text = "tick";
    for (auto _ : state) {
        for (qvEngine::IBasicStrObserver* t : targets) {
            benchmark::DoNotOptimize(t);
            t->Update(text);
        }
    }
}
BENCHMARK(BM_DirectVirtualCalls)->Arg(1)->Arg(8)->Arg(64);

// A second reference: the same calls, each after a dynamic_cast from the weakly held object to
// the wanted interface (what a notification cost before the entries kept that interface).
void BM_CastAndCall(benchmark::State& state) {
    auto sinks = MakeSinks(static_cast<int>(state.range(0)));
    std::vector<qvEngine::SafObj*> targets;
    for (auto& s : sinks) {
        targets.push_back(s.get());
    }
    const std::string text = "tick";
    for (auto _ : state) {
        for (qvEngine::SafObj* t : targets) {
            benchmark::DoNotOptimize(t);
            if (auto* o = dynamic_cast<qvEngine::IBasicStrObserver*>(t)) {
                o->Update(text);
            }
        }
    }
}
BENCHMARK(BM_CastAndCall)->Arg(1)->Arg(8)->Arg(64);

void BM_SubjectNotify(benchmark::State& state) {
    auto sinks = MakeSinks(static_cast<int>(state.range(0)));
    qvEngine::ISubject subject;
    for (auto& s : sinks) {
        subject.addObserver(s.get());
    }
    const std::string text = "tick";
    for (auto _ : state) {
        subject.Notify<qvEngine::IBasicStrObserver>(
            [&](qvEngine::IBasicStrObserver& o) { o.Update(text); });
    }
}
BENCHMARK(BM_SubjectNotify)->Arg(1)->Arg(8)->Arg(64);

}  // namespace
