// How long the main loop goes without a 10 ms timer tick while the HTTP node sends 20 requests
// that cannot get through: 10 to an address that never accepts (a listener whose backlog is full,
// so the connection requests are dropped) and 10 to a host name whose look-up a test hook holds,
// each ending at a 300 ms connect time-out inside the measured window of 60 ticks. Baseline, in the
// same iterations: the idle loop's window. Counters: the largest gap between two ticks in ms of
// each kind of window, its median over the windows (a busy machine stalls a window now and then,
// idle or not) and the ratio of the medians (goal: under 20 ms with the requests, near idle).
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "HttpServiceImpl.h"
#include "platform/HostLookup.h"
#include "platform/SocketError.h"
#include "qvEngine/MessageMgr.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTicks = 60;
constexpr unsigned kPeriodMs = 10;
constexpr char kHeldName[] = "held.admin.test";

// A loopback listener that never accepts, its backlog filled by two connections of its own.
class FullBacklog {
public:
    FullBacklog() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 0);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        for (int& filler : fillers_) {
            filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        }
        usleep(100000);  // the handshakes that fit are done
    }
    ~FullBacklog() {
        for (int filler : fillers_) {
            close(filler);
        }
        close(listener_);
    }
    int Port() const { return port_; }

private:
    int listener_ = -1;
    int fillers_[2] = {-1, -1};
    int port_ = 0;
};

// Holds every look-up of kHeldName until released.
struct SHeldLookups {
    std::mutex Mutex;
    std::condition_variable Released;
    bool Release = false;
    std::atomic<int> Waiting{0};
};

class TickRecorder : public qvEngine::TimerObserver {
public:
    void OnTimer(unsigned) override {
        ticks.push_back(Clock::now());
        if (onTick) {
            onTick(ticks.size());
        }
    }
    std::vector<Clock::time_point> ticks;
    std::function<void(size_t)> onTick;
};

class CBlockedCommand : public CStandardHttpCommand {
public:
    CBlockedCommand() : CStandardHttpCommand(3004, new FeedbackParam) { Request()["token"] = "t"; }
    ~CBlockedCommand() override;
};
CBlockedCommand::~CBlockedCommand() = default;

double LargestGapMs(const std::vector<Clock::time_point>& ticks) {
    double largest = 0;
    for (size_t i = 1; i < ticks.size(); ++i) {
        largest = std::max(
            largest, std::chrono::duration<double, std::milli>(ticks[i] - ticks[i - 1]).count());
    }
    return largest;
}

// One window of kTicks ticks; with load, the 20 requests go out at its first tick.
double Window(bool load, int backlogPort) {
    qvEngine::MessageMgr* mgr = qvEngine::MessageMgr::Instance();
    CHttpServiceImpl node;
    SWebLimits limits;
    limits.ConnectTimeout = std::chrono::milliseconds(300);
    limits.Deadline = std::chrono::milliseconds(400);
    node.SetLimits(limits);
    TickRecorder recorder;
    if (load) {
        recorder.onTick = [&](size_t tick) {
            if (tick != 1) {
                return;
            }
            for (int i = 0; i < 10; ++i) {
                node.SetAdminServer("127.0.0.1", backlogPort);
                node.SendCommand(qvEngine::RefPtr<CBlockedCommand>(new CBlockedCommand).get());
                node.SetAdminServer(kHeldName, 8888);
                node.SendCommand(qvEngine::RefPtr<CBlockedCommand>(new CBlockedCommand).get());
            }
        };
    }
    const unsigned id = mgr->StartTimer(&recorder, kPeriodMs);
    mgr->Loop().RunUntil([&] { return recorder.ticks.size() >= kTicks; }, std::chrono::seconds(30));
    mgr->StopTimer(id);
    node.Release();
    return LargestGapMs(recorder.ticks);
}

void BM_LargestTickGap(benchmark::State& state) {
    qvEngine::MessageMgr* mgr = qvEngine::MessageMgr::Instance();
    FullBacklog backlog;
    auto held = std::make_shared<SHeldLookups>();
    platform::SetHostResolverForTesting([held](const std::string& host) {
        platform::SHostLookupResult result;
        if (host == kHeldName) {
            ++held->Waiting;
            std::unique_lock<std::mutex> lock(held->Mutex);
            held->Released.wait(lock, [&] { return held->Release; });
            --held->Waiting;
        }
        result.Error = WSAHOST_NOT_FOUND;
        return result;
    });
    std::vector<double> idle;
    std::vector<double> loaded;
    for (auto _ : state) {
        idle.push_back(Window(false, backlog.Port()));
        loaded.push_back(Window(true, backlog.Port()));
    }
    {
        std::lock_guard<std::mutex> lock(held->Mutex);
        held->Release = true;
    }
    held->Released.notify_all();
    while (held->Waiting.load() > 0) {
        mgr->Loop().RunUntil([] { return false; }, std::chrono::milliseconds(10));
    }
    platform::SetHostResolverForTesting(nullptr);
    mgr->Loop().RunUntil([] { return false; }, std::chrono::milliseconds(50));  // late results
    std::sort(idle.begin(), idle.end());
    std::sort(loaded.begin(), loaded.end());
    state.counters["idle_max_gap_ms"] = idle.back();
    state.counters["load_max_gap_ms"] = loaded.back();
    state.counters["idle_median_gap_ms"] = idle[idle.size() / 2];
    state.counters["load_median_gap_ms"] = loaded[loaded.size() / 2];
    state.counters["median_ratio"] = loaded[loaded.size() / 2] / idle[idle.size() / 2];
}
BENCHMARK(BM_LargestTickGap)->Iterations(9)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
