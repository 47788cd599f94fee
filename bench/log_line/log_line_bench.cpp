// One event-log line (server time from a time node, formatting, lock, one write()) against the
// baseline of a raw write() of an equally long, ready-made line, in the same run and folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "qvEngine/Log.h"
#include "qvEngine/nodes/qvTime.h"
#include "qvEngine/qvCore.h"

namespace {

class FixedTime : public qvTime {
public:
    void Init() override {}
    void Release() override {}
    void SetServerTime(unsigned) override {}
    unsigned GetBaseTime() override { return 1709595000; }
    unsigned GetServerTime() override { return 1709595000; }
    int GetMilliseconds() override { return 0; }
    unsigned GetDayStart() override { return 0; }
    unsigned GetNextDayStart() override { return 0; }
    unsigned GetDayStartOf(unsigned) override { return 0; }
    unsigned GetDayEndOf(unsigned) override { return 0; }
};

// A scratch folder, removed when the benchmark ends.
class ScratchFolder {
public:
    ScratchFolder() {
        char templ[] = "/tmp/qv_log_bench_XXXXXX";
        path = mkdtemp(templ) ? templ : "/tmp";
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

void BM_RawWrite(benchmark::State& state) {
    ScratchFolder folder;
    const int fd =
        open((folder.path + "/raw.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const std::string line = "07:30:00: [Network] [连接建立 交易服务器 10.0.0.1:7001]\n";
    for (auto _ : state) {
        benchmark::DoNotOptimize(write(fd, line.data(), line.size()));
    }
    close(fd);
}
BENCHMARK(BM_RawWrite);

void BM_DayLogLine(benchmark::State& state) {
    ScratchFolder folder;
    qvCore core;
    FixedTime time;
    core.AddNode(NODE_TIME, &time);
    qvEngine::CDayLog log("", false, folder.path);
    for (auto _ : state) {
        log.Report("[Network] [连接建立 交易服务器 %s:%d]", "10.0.0.1", 7001);
    }
    core.RemoveNode(&time);
}
BENCHMARK(BM_DayLogLine);

}  // namespace
