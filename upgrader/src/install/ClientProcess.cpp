#include "upgrader/ClientProcess.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <vector>

#include "procKit/NamedObjects.h"
#include "upgrader/NamedObjects.h"

namespace upgrader {
namespace {

// Through syscall(): Debian 12's <sys/pidfd.h> declares these without C linkage.
int OpenPidfd(pid_t pid) {
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

int SignalPidfd(int fd, int sig) {
    return static_cast<int>(syscall(SYS_pidfd_send_signal, fd, sig, nullptr, 0));
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The real and effective uids of the "Uid:" line both are this process's uid.
bool RunsAsThisUser(const std::string& folder) {
    std::ifstream status(folder + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Uid:", 0) == 0) {
            std::istringstream fields(line.substr(4));
            long long real = -1;
            long long effective = -1;
            fields >> real >> effective;
            return real == static_cast<long long>(getuid()) &&
                   effective == static_cast<long long>(getuid());
        }
    }
    return false;
}

// The program file is named "client" (also after it was replaced on disk).
bool RunsClientProgram(const std::string& folder) {
    char target[4096];
    const ssize_t size = readlink((folder + "/exe").c_str(), target, sizeof(target) - 1);
    if (size <= 0) {
        return false;
    }
    std::string path(target, static_cast<size_t>(size));
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() &&
        path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0) {
        path.resize(path.size() - deleted.size());
    }
    return BaseName(path) == kClientProgram;
}

// A mapping of a file named "libqvNetwork.so": the path is the sixth column of a maps line.
bool MapsClientLibrary(const std::string& folder) {
    std::ifstream maps(folder + "/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const size_t slash = line.find('/');
        if (slash != std::string::npos && BaseName(line.substr(slash)) == kClientLibrary) {
            return true;
        }
    }
    return false;
}

std::vector<pid_t> ProcessIds() {
    std::vector<pid_t> pids;
    DIR* dir = opendir("/proc");
    if (dir == nullptr) {
        return pids;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.empty() || name.size() > 10 ||
            name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const long long pid = std::stoll(name);
        if (pid > 0 && pid <= 0x7FFFFFFF && pid != getpid()) {
            pids.push_back(static_cast<pid_t>(pid));
        }
    }
    closedir(dir);
    std::sort(pids.begin(), pids.end());
    return pids;
}

bool IsSocketFile(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

}  // namespace

HeldProcess::~HeldProcess() {
    Reset();
}

HeldProcess::HeldProcess(HeldProcess&& other) noexcept : pid_(other.pid_), fd_(other.fd_) {
    other.pid_ = -1;
    other.fd_ = -1;
}

HeldProcess& HeldProcess::operator=(HeldProcess&& other) noexcept {
    if (this != &other) {
        Reset();
        pid_ = other.pid_;
        fd_ = other.fd_;
        other.pid_ = -1;
        other.fd_ = -1;
    }
    return *this;
}

void HeldProcess::Reset() {
    if (fd_ >= 0) {
        close(fd_);
    }
    fd_ = -1;
    pid_ = -1;
}

bool HeldProcess::Signal(int sig) const {
    return fd_ >= 0 && SignalPidfd(fd_, sig) == 0;
}

bool HeldProcess::WaitEnd(std::chrono::milliseconds wait) const {
    if (fd_ < 0) {
        return false;
    }
    pollfd entry{fd_, POLLIN, 0};
    int ready = 0;
    do {
        ready = poll(&entry, 1, static_cast<int>(wait.count()));
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

bool IsClientProcess(pid_t pid) {
    const std::string folder = "/proc/" + std::to_string(pid);
    return RunsAsThisUser(folder) && RunsClientProgram(folder) && MapsClientLibrary(folder);
}

// The pidfd is taken first and the process is checked after, and then the pidfd must still reach
// a live process, so the facts read from /proc belong to the held process and not to one that took
// its id in the meantime.
HeldProcess HoldIfClient(pid_t pid) {
    if (!IsClientProcess(pid)) {
        return HeldProcess();  // most processes: no pidfd taken
    }
    const int fd = OpenPidfd(pid);
    if (fd < 0) {
        return HeldProcess();
    }
    HeldProcess held(pid, fd);
    if (!IsClientProcess(pid) || !held.Signal(0)) {
        return HeldProcess();
    }
    return held;
}

std::string ClientSocketPath(const std::string& runtimeDir, pid_t pid) {
    return runtimeDir + "/" + kClientName + "." + std::to_string(pid) + ".sock";
}

HeldProcess FindClientProcess(const std::string& runtimeDir) {
    HeldProcess first;
    for (const pid_t pid : ProcessIds()) {
        HeldProcess held = HoldIfClient(pid);
        if (!held.Held()) {
            continue;
        }
        if (!runtimeDir.empty() && IsSocketFile(ClientSocketPath(runtimeDir, pid))) {
            return held;
        }
        if (!first.Held()) {
            first = std::move(held);
        }
    }
    return first;
}

const char* CloseResultName(CloseResult result) {
    switch (result) {
        case CloseResult::kClosed:
            return "closed";
        case CloseResult::kKilled:
            return "killed";
        case CloseResult::kNoWindow:
            return "no window";
        case CloseResult::kNotEnded:
            return "killed but not ended";
    }
    return "?";
}

CloseResult CloseClient(const HeldProcess& client,
                        const std::string& runtimeDir,
                        std::chrono::milliseconds closeWait,
                        std::chrono::milliseconds killWait) {
    const std::string socket = ClientSocketPath(runtimeDir, client.Pid());
    if (runtimeDir.empty() || !client.Held() || !IsSocketFile(socket) ||
        procKit::SendLocalMessage(socket, kCloseMessage, client.Pid()) !=
            procKit::LocalResult::kOk) {
        return CloseResult::kNoWindow;
    }
    if (client.WaitEnd(closeWait)) {
        return CloseResult::kClosed;
    }
    client.Signal(SIGKILL);  // fails only when it has just ended
    return client.WaitEnd(killWait) ? CloseResult::kKilled : CloseResult::kNotEnded;
}

}  // namespace upgrader
