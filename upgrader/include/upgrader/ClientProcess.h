// The running client of this user, found through /proc and held through a pidfd from the moment it
// is found: every signal goes through that pidfd, so a process id that a new process took in the
// meantime is never signalled.
//
// A client is a process of this user whose program file is named "client" and that has
// "libqvNetwork.so" mapped. Its window stands for its socket "Morvenia_Varnix2.<pid>.sock" in the
// runtime folder: "close" there asks it to close, and without that socket there is no window.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

namespace upgrader {

inline constexpr char kClientProgram[] = "client";
inline constexpr char kClientLibrary[] = "libqvNetwork.so";
inline constexpr std::chrono::milliseconds kCloseWait{1000};
// How long a killed client may take to end before the upgrader gives up on installing.
inline constexpr std::chrono::milliseconds kKillWait{10000};

// A process held through a pidfd (moved, never copied).
class HeldProcess {
public:
    HeldProcess() = default;
    HeldProcess(pid_t pid, int pidfd) : pid_(pid), fd_(pidfd) {}
    ~HeldProcess();
    HeldProcess(HeldProcess&& other) noexcept;
    HeldProcess& operator=(HeldProcess&& other) noexcept;
    HeldProcess(const HeldProcess&) = delete;
    HeldProcess& operator=(const HeldProcess&) = delete;

    bool Held() const { return fd_ >= 0; }
    pid_t Pid() const { return pid_; }

    // Sends sig through the pidfd; false when the process has ended (and been reaped) or the
    // signal cannot be sent.
    bool Signal(int sig) const;
    // Waits up to wait for the process to end; true once it has (a zombie has ended).
    bool WaitEnd(std::chrono::milliseconds wait) const;

private:
    void Reset();

    pid_t pid_ = -1;
    int fd_ = -1;
};

// True when the process pid runs under this uid, its program file is named "client" and it has
// "libqvNetwork.so" mapped.
bool IsClientProcess(pid_t pid);

// pid held when it is a client; not Held() otherwise. The pidfd is taken before the checks, which
// must still hold for a live process after them.
HeldProcess HoldIfClient(pid_t pid);

// The socket of the client pid in runtimeDir.
std::string ClientSocketPath(const std::string& runtimeDir, pid_t pid);

// The client, held; not Held() when none runs. Several clients: the first (by process id) with a
// socket in runtimeDir, else the first. A client whose socket lies in another runtime folder
// belongs to another session, whose named objects this upgrader does not share.
HeldProcess FindClientProcess(const std::string& runtimeDir);

enum class CloseResult {
    kClosed,    // it ended within the wait after "close"
    kKilled,    // still alive after the wait: killed through its pidfd, and it ended
    kNoWindow,  // no socket of this client (or nobody of that process listens there)
    kNotEnded,  // killed, but it did not end within kKillWait
};

const char* CloseResultName(CloseResult result);

// Sends "close" to the client's socket, waits up to closeWait for it to end, then kills it with
// SIGKILL and waits up to killWait for its end (its parent reaps it).
CloseResult CloseClient(const HeldProcess& client,
                        const std::string& runtimeDir,
                        std::chrono::milliseconds closeWait = kCloseWait,
                        std::chrono::milliseconds killWait = kKillWait);

}  // namespace upgrader
