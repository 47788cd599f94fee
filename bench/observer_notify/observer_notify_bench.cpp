// Cost of a notification through a subject (snapshot of weak entries, dynamic_cast per observer)
// against the baseline of direct virtual calls on the same observers.
#include <benchmark/benchmark.h>

#include <memory>

#include "qvEngine/ObserverInterfaces.h"

namespace {

class Sink : public qvEngine::IBasicStrObserver {
public:
    void Update(const std::string& text) override { benchmark::DoNotOptimize(last = text.size()); }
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
        for (auto* t : targets) {
            t->Update(text);
        }
    }
}
BENCHMARK(BM_DirectVirtualCalls)->Arg(1)->Arg(8)->Arg(64);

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
