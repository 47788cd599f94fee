#include "Capture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "Board.h"
#include "StopSignal.h"

extern char** environ;

namespace netcheck {

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kBlock = 4096;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { Reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }
    void Reset(int fd = -1) {
        if (fd_ >= 0) {
            close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_;
};

// Starts the tracer on the pipe's write end; its process id, or -1.
pid_t Spawn(const SCaptureOptions& options, const std::string& address, int writeEnd) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd, 1);
    posix_spawn_file_actions_adddup2(&actions, writeEnd, 2);
    // Whatever descriptor this process holds without close-on-exec stays here.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(
        &attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string program = options.Program;
    std::string dashes = "--";
    std::string target = address;
    char* argv[] = {program.data(), dashes.data(), target.data(), nullptr};
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, program.c_str(), &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return error == 0 ? pid : -1;
}

bool HasExited(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

// Kills what is left of the tracer's group while the tracer's own process id is still held (it
// is not reaped yet), then reaps it.
void EndGroup(pid_t pid) {
    kill(-pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

class Capture {
public:
    Capture(const std::string& logPath, const StopSignal& stop, const SCaptureOptions& options)
        : log_(logPath), stop_(stop), options_(options) {}

    ECapture Run(pid_t pid, int readEnd) {
        pid_ = pid;
        pidfd_.Reset(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
        const Clock::time_point deadline =
            Clock::now() + std::chrono::seconds(std::max(options_.TimeLimitSeconds, 0));
        bool open = true;
        bool exited = false;
        for (;;) {
            if (stop_.Stopped()) {
                return ECapture::kStopped;
            }
            if (!open && exited) {
                return ECapture::kOk;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count();
            if (left <= 0) {
                AppendToLog(log_, TimeLimitLine(options_.TimeLimitSeconds));
                return ECapture::kTimeLimit;
            }
            pollfd fds[3];
            nfds_t count = 0;
            const nfds_t out = count;
            fds[count++] = {open ? readEnd : -1, POLLIN, 0};
            if (stop_.Fd() >= 0) {
                fds[count++] = {stop_.Fd(), POLLIN, 0};
            }
            const bool watchExit = !exited && pidfd_.Get() >= 0;
            if (watchExit) {
                fds[count++] = {pidfd_.Get(), POLLIN, 0};
            }
            // Without a pidfd the exit is looked at ten times a second.
            const long wait = (!exited && !watchExit) ? std::min<long>(left, 100) : left;
            if (poll(fds, count, static_cast<int>(wait)) < 0 && errno != EINTR) {
                return ECapture::kOk;
            }
            if (open && fds[out].revents != 0) {
                const ECapture result = ReadBlock(readEnd, open);
                if (result != ECapture::kOk) {
                    return result;
                }
            }
            if (!exited) {
                exited = HasExited(pid_);
            }
        }
    }

private:
    ECapture ReadBlock(int readEnd, bool& open) {
        char buf[kBlock];
        const ssize_t n = read(readEnd, buf, sizeof(buf));
        if (n < 0) {
            open = errno == EINTR || errno == EAGAIN;
            return ECapture::kOk;
        }
        if (n == 0) {
            open = false;
            return ECapture::kOk;
        }
        const size_t room = options_.OutputCap - written_;
        const size_t take = std::min(static_cast<size_t>(n), room);
        AppendToLog(log_, buf, take);
        written_ += take;
        if (take < static_cast<size_t>(n) || written_ >= options_.OutputCap) {
            AppendToLog(log_, OutputCapLine(options_.OutputCap));
            return ECapture::kCapped;
        }
        return ECapture::kOk;
    }

    const std::string& log_;
    const StopSignal& stop_;
    const SCaptureOptions& options_;
    pid_t pid_ = -1;
    FileDescriptor pidfd_;
    size_t written_ = 0;
};

}  // namespace

std::string TimeLimitLine(int seconds) {
    return "\r\n追踪超过" + std::to_string(seconds) + "秒未结束，已终止\r\n";
}

std::string OutputCapLine(size_t cap) {
    return "\r\n追踪输出超过" + std::to_string(cap) + "字节，其余已略去\r\n";
}

ECapture RunCapture(const std::string& address,
                    const std::string& logPath,
                    const StopSignal& stop,
                    const SCaptureOptions& options) {
    if (stop.Stopped()) {
        return ECapture::kStopped;
    }
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return ECapture::kPipeFailed;
    }
    FileDescriptor readEnd(ends[0]);
    FileDescriptor writeEnd(ends[1]);
    const pid_t pid = Spawn(options, address, writeEnd.Get());
    writeEnd.Reset();
    if (pid < 0) {
        return ECapture::kSpawnFailed;
    }
    if (options.Started) {
        options.Started(pid);
    }
    Capture capture(logPath, stop, options);
    const ECapture result = capture.Run(pid, readEnd.Get());
    readEnd.Reset();
    EndGroup(pid);
    return result;
}

}  // namespace netcheck
