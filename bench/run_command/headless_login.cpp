// The baseline of the run command's benchmark: the same log-in without a window. Started with the
// run's data folder (XDG_DATA_HOME) that the broker wrote, it starts the trading library, logs in
// with the demo account of its arguments and waits for the log-in's end; it prints the
// milliseconds from its start to the library's start ("ready") and from the log-in's call to its
// end ("done").
//   headless_login <user> <password>
#include <chrono>
#include <cstdio>
#include <string>

#include "TradeKit/LoginSession.h"
#include "TradeKit/ModuleHost.h"
#include "qvEngine/EventLoop.h"

namespace {

using Clock = std::chrono::steady_clock;

class Listener : public tradeKit::ILoginListener {
public:
    void OnLoginStatus(int state, int, const std::string&) override {
        ended = ended || state != tradeKit::LOGIN_NOTE_PROGRESS;
        done = done || state == tradeKit::LOGIN_NOTE_DONE;
    }
    bool ended = false;
    bool done = false;
};

double Since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const Clock::time_point start = Clock::now();
    if (argc != 3) {
        std::fprintf(stderr, "usage: headless_login <user> <password>\n");
        return 2;
    }
    tradeKit::InitModule();
    std::printf("ready %.1f\n", Since(start));
    Listener listener;
    const Clock::time_point login = Clock::now();
    tradeKit::LoginServer(argv[1], argv[2], 0, 0, &listener);
    qvEngine::MainLoop().RunUntil([&] { return listener.ended; }, std::chrono::seconds(60));
    std::printf("done %.1f %s\n", Since(login), listener.done ? "ok" : "failed");
    std::fflush(stdout);
    tradeKit::ExitModule();
    return listener.done ? 0 : 1;
}
