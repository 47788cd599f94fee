#include "speedtest/NTSyncTcpFunc.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "link/FrameHeader.h"
#include "platform/HostLookup.h"
#include "platform/TickCount.h"
#include "qvEngine/Log.h"
#include "qvEngine/MessageMgr.h"

namespace {

constexpr int kRounds = 3;
constexpr int kReceiveBytes = 100;

void SendAll(int fd, const std::string& bytes) {
    // The send is not checked: a lost ping ends the run by the round time-out.
    (void)send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

uint16_t MessageTypeOf(const char* answer) {
    const auto* p = reinterpret_cast<const unsigned char*>(answer) + 8;
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

NTSyncTcpFunc::NTSyncTcpFunc(std::shared_ptr<qvNet::CSpeedTestGroup> group)
    : group_(std::move(group)),
      state_(std::make_shared<qvNet::SSpeedRunState>()),
      createdTick_(platform::GetTickCount()) {}

NTSyncTcpFunc::~NTSyncTcpFunc() {
    EndRun(true);
}

void NTSyncTcpFunc::SetResultMsg(int msg) {
    msg_ = msg;
    byMessage_ = true;
}

void NTSyncTcpFunc::SetResultObserver(IResult* observer) {
    observer_ = observer;
    byMessage_ = false;
}

std::shared_ptr<qvNet::SSpeedRunState> NTSyncTcpFunc::CurrentState() const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return state_;
}

void NTSyncTcpFunc::GetResult(SSpeedTestResult* out) {
    if (out == nullptr) {
        return;
    }
    const std::shared_ptr<qvNet::SSpeedRunState> state = CurrentState();
    out->ConnState = state->ConnState.load();
    out->Tick = createdTick_;
    out->LatencyMs = state->LatencyMs.load();
    out->RunState = state->RunState.load();
}

void NTSyncTcpFunc::Stop() {
    EndRun(false);
}

void NTSyncTcpFunc::EndRun(bool silence) {
    if (!launched_) {
        return;
    }
    launched_ = false;
    if (state_->OnRunThread()) {
        // Called from this run's observer: the thread cannot wait for itself. It sees the stop
        // once the observer returns and ends; the group joins it later.
        if (silence) {
            state_->Silenced = true;
        }
        state_->RequestStop();
        return;
    }
    state_->RequestStop();
    group_->Join(state_.get());
}

int NTSyncTcpFunc::Start() {
    const bool fromObserver = launched_ && state_->OnRunThread();
    EndRun(true);
    // A new run keeps the last estimate's fields until it sets them.
    auto next = std::make_shared<qvNet::SSpeedRunState>();
    next->ConnState = state_->ConnState.load();
    next->LatencyMs = state_->LatencyMs.load();
    next->RunState = state_->RunState.load();
    next->StopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        state_ = std::move(next);
    }

    SRun run;
    run.Host = server_.Host;
    run.Port = server_.Port;
    run.UserData = userData_;
    run.ByMessage = byMessage_;
    run.Msg = msg_;
    run.Observer = observer_;
    run.RoundTimeoutMs = roundTimeoutMs_;
    if (!group_ || !group_->IsOpen() || state_->StopFd < 0) {
        return Refuse(run);  // the module is being released
    }
    if (!group_->TryStartThread()) {
        qvEngine::CLog::instance()->Report("[Network] [测速 线程数已达上限 %d %s:%d]",
                                           qvNet::kMaxSpeedTestThreads, run.Host.c_str(), run.Port);
        return Refuse(run);
    }
    // The session values are the node's, read on the main thread; a run started from an
    // observer sends the ping of the run before.
    if (!fromObserver) {
        lastPing_ = group_->MakePing();
    }
    run.Ping = lastPing_;
    state_->RunState = 1;
    // The thread holds the group and the run's state: neither goes away under it.
    std::shared_ptr<qvNet::SSpeedRunState> state = state_;
    std::shared_ptr<qvNet::CSpeedTestGroup> group = group_;
    // Marked before the thread starts: its first report may reach an observer that starts, stops
    // or deletes this test before Launch returns here. The call must find the run it ends, and
    // nothing of this object is touched once the thread runs.
    launched_ = true;
    if (!group_->Launch(state, [run, state, group] {
            state->ThreadId = std::this_thread::get_id();
            Run(run, *state, *group);
        })) {
        launched_ = false;
        group_->ThreadEnded();
        return Refuse(run);
    }
    return 1;
}

int NTSyncTcpFunc::Refuse(const SRun& run) {
    state_->RunState = 2;
    Report(run, *state_, SPEED_FINISHED);
    return 0;
}

void NTSyncTcpFunc::Report(const SRun& run, const qvNet::SSpeedRunState& state, int result) {
    if (state.Silenced) {
        return;
    }
    if (run.ByMessage) {
        qvEngine::MessageMgr::Instance()->Post(static_cast<unsigned>(run.Msg),
                                               static_cast<uintptr_t>(run.UserData), result);
    } else if (run.Observer != nullptr) {
        run.Observer->OnResult(run.UserData, result);
    }
}

void NTSyncTcpFunc::Run(const SRun& run,
                        qvNet::SSpeedRunState& state,
                        qvNet::CSpeedTestGroup& group) {
    state.ConnState = 2;
    state.RunState = 1;
    unsigned sentTick = platform::GetTickCount();
    int estimate = -1;
    state.LatencyMs = -1;

    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    bool started = false;
    if (fd >= 0) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(static_cast<uint16_t>(run.Port));
        if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
            platform::ParseDottedIPv4(run.Host, &target.sin_addr.s_addr) && run.Port > 0 &&
            run.Port <= 65535) {
            started = connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0 ||
                      errno == EINPROGRESS;
        }
    }
    if (started) {
        qvEngine::CLog::instance()->Report("[Network] [连接建立 行情测速 %s:%d]", run.Host.c_str(),
                                           run.Port);
        bool connected = false;
        int rounds = 0;
        char answer[kReceiveBytes];
        while (rounds < kRounds) {
            pollfd waits[2] = {{fd, static_cast<short>(connected ? POLLIN : POLLOUT), 0},
                               {state.StopFd, POLLIN, 0}};
            const int ready = poll(waits, 2, run.RoundTimeoutMs);
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (ready <= 0 || (waits[1].revents & POLLIN) != 0) {
                uint64_t drained = 0;
                (void)read(state.StopFd, &drained, sizeof drained);
                Report(run, state, SPEED_FAILED);  // time-out, failing wait or a stop
                break;
            }
            if (!connected) {
                int error = 0;
                socklen_t size = sizeof error;
                if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
                    Report(run, state, SPEED_FAILED);
                    break;
                }
                connected = true;
                state.ConnState = 0;
                estimate = static_cast<int>(platform::GetTickCount() - sentTick);
                state.LatencyMs = estimate;
                sentTick = platform::GetTickCount();
                Report(run, state, SPEED_SAMPLE);
                SendAll(fd, run.Ping);
                continue;
            }
            const ssize_t got = recv(fd, answer, sizeof answer, 0);
            if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
                continue;
            }
            if (got <= 0) {
                Report(run, state, SPEED_FAILED);  // closed by the server, or a failing read
                break;
            }
            if (got >= 10 && (MessageTypeOf(answer) == 10 || MessageTypeOf(answer) == 9)) {
                const unsigned now = platform::GetTickCount();
                const unsigned sample = now - sentTick;
                estimate = estimate == -1
                               ? static_cast<int>(sample)
                               : static_cast<int>((sample + static_cast<unsigned>(estimate)) / 2);
                state.LatencyMs = estimate;
                sentTick = now;
            }
            if (got >= 2) {
                Report(run, state, SPEED_REPLY);
                SendAll(fd, run.Ping);
                ++rounds;
            }
        }
    }
    state.RunState = 2;
    if (fd >= 0) {
        shutdown(fd, SHUT_RD);
        close(fd);
    }
    group.ThreadEnded();
    Report(run, state, SPEED_FINISHED);
    state.Ended = true;
}
