// Starts child processes of this program and reads the moments they report:
//   bare:   a Qt program that shows one empty window ("shown");
//   client: the client's start up to the log-in step ("login": plug-ins loaded, loop running),
//           then the stand-in window after the log-in ("shown"). The log-in itself, which waits
//           on the broker, is left out: the seam returns at once.
// Each child runs on the offscreen platform in its own scratch folders. Counters: milliseconds
// from the spawn to each moment, and the client's excess over the bare window.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "TraderApp.h"
#include "UIModuleMgr.h"
#include "clientQt/LoopBridge.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

void Report(const char* moment) {
    std::printf("%s\n", moment);
    std::fflush(stdout);
}

int RunBare(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(480, 240);
    window.show();
    QApplication::processEvents();
    Report("shown");
    return 0;
}

int RunClient(int argc, char** argv) {
    QApplication application(argc, argv);
    clientQt::LoopBridge bridge;
    client::CTraderApp& app = client::CTraderApp::Instance();
    app.SetLoginSeam({[] {
                          Report("login");
                          return 1;
                      },
                      [] { return 1; }});
    app.SetRestartPath("");
    auto* window = static_cast<QWidget*>(app.InitInstance());
    QApplication::processEvents();
    Report(window != nullptr && window->isVisible() ? "shown" : "failed");
    client::CUIModuleMgr::Instance()->UnloadUI();
    return app.ExitInstance();
}

struct SMoments {
    double login_ms = 0;
    double shown_ms = 0;
    bool ok = false;
};

// Spawns this program in a mode and times the lines it writes.
SMoments RunChild(const char* mode) {
    SMoments moments;
    const std::string scratch =
        (std::filesystem::temp_directory_path() / ("client-bench-" + std::to_string(getpid())))
            .string();
    std::filesystem::create_directories(scratch + "/data");
    std::filesystem::create_directories(scratch + "/run");
    std::filesystem::permissions(scratch + "/run", std::filesystem::perms::owner_all);
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) {
        return moments;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string modeEnv = std::string("CLIENT_BENCH_MODE=") + mode;
    const std::string dataEnv = "XDG_DATA_HOME=" + scratch + "/data";
    const std::string runEnv = "XDG_RUNTIME_DIR=" + scratch + "/run";
    char* const arguments[] = {const_cast<char*>(self.c_str()), nullptr};
    char* const environment[] = {
        const_cast<char*>(modeEnv.c_str()), const_cast<char*>(dataEnv.c_str()),
        const_cast<char*>(runEnv.c_str()), const_cast<char*>("QT_QPA_PLATFORM=offscreen"), nullptr};
    const Clock::time_point start = Clock::now();
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, self.c_str(), &actions, nullptr, arguments, environment);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    if (spawned == 0) {
        FILE* in = fdopen(pipe_fds[0], "r");
        char line[64];
        while (in != nullptr && std::fgets(line, sizeof(line), in) != nullptr) {
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            const std::string text(line);
            if (text == "login\n") {
                moments.login_ms = ms;
            } else if (text == "shown\n") {
                moments.shown_ms = ms;
                moments.ok = true;
            }
        }
        if (in != nullptr) {
            std::fclose(in);
        }
        int status = 0;
        waitpid(child, &status, 0);
    } else {
        close(pipe_fds[0]);
    }
    std::filesystem::remove_all(scratch);
    return moments;
}

// One iteration starts both programs, so that the ratio compares runs of the same moment.
void BM_ClientStartAgainstBareWindow(benchmark::State& state) {
    double bare = 0;
    double login = 0;
    double shown = 0;
    int runs = 0;
    for (auto _ : state) {
        const SMoments b = RunChild("bare");
        const SMoments c = RunChild("client");
        if (!b.ok || !c.ok) {
            state.SkipWithError("a child did not show its window");
            return;
        }
        bare += b.shown_ms;
        login += c.login_ms;
        shown += c.shown_ms - c.login_ms;
        ++runs;
    }
    state.counters["bare_window_ms"] = bare / runs;
    state.counters["start_to_login_ms"] = login / runs;
    state.counters["login_to_window_ms"] = shown / runs;
    state.counters["excess_over_bare_ms"] = (login + shown - bare) / runs;
    state.counters["ratio_to_bare"] = (login + shown) / bare;
}
BENCHMARK(BM_ClientStartAgainstBareWindow)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (const char* mode = std::getenv("CLIENT_BENCH_MODE")) {
        return std::string(mode) == "bare" ? RunBare(argc, argv) : RunClient(argc, argv);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
