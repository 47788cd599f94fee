// SIGTERM and SIGINT end the client through its own quit path, as closing the main window does.
// The handler only writes one byte into a pipe; the main loop watches the pipe's read end and
// closes the top window from there, so locks, sockets and the user configuration are left as
// after a normal exit.
#pragma once

#include <csignal>

namespace client {

class CQuitSignals {
public:
    CQuitSignals() = default;
    ~CQuitSignals();
    CQuitSignals(const CQuitSignals&) = delete;
    CQuitSignals& operator=(const CQuitSignals&) = delete;

    // Makes the pipe and installs the handlers; SIGINT only when it was not ignored at start (a
    // shell's background job keeps ignoring it). One instance at a time. False on failure.
    bool Install();
    // The pipe's read end, readable once a signal arrived (-1 before Install).
    int Fd() const { return read_fd_; }
    // Reads what is waiting: the number of signals since the last call.
    int Drain();

private:
    int read_fd_ = -1;
    int write_fd_ = -1;
    struct sigaction old_term_ {};
    struct sigaction old_int_ {};
    bool int_caught_ = false;
};

}  // namespace client
