#include "QuitSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "qvEngine/Check.h"

namespace client {
namespace {

// The write end for the handler; -1 while no instance is installed.
std::atomic<int> g_write_fd{-1};

void OnQuitSignal(int) {
    const int saved = errno;
    const int fd = g_write_fd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const char byte = 1;
        // A full pipe already says that a quit waits: nothing is lost by a failed write.
        [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
    }
    errno = saved;
}

}  // namespace

CQuitSignals::~CQuitSignals() {
    if (write_fd_ < 0) {
        return;
    }
    sigaction(SIGTERM, &old_term_, nullptr);
    if (int_caught_) {
        sigaction(SIGINT, &old_int_, nullptr);
    }
    g_write_fd.store(-1);
    close(read_fd_);
    close(write_fd_);
}

bool CQuitSignals::Install() {
    QV_DCHECK(write_fd_ < 0 && g_write_fd.load() < 0);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return false;
    }
    read_fd_ = fds[0];
    write_fd_ = fds[1];
    g_write_fd.store(write_fd_);
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, &old_term_);
    struct sigaction current {};
    sigaction(SIGINT, nullptr, &current);
    if (current.sa_handler != SIG_IGN) {
        sigaction(SIGINT, &action, &old_int_);
        int_caught_ = true;
    }
    return true;
}

int CQuitSignals::Drain() {
    int count = 0;
    char buffer[64];
    for (;;) {
        const ssize_t got = read(read_fd_, buffer, sizeof(buffer));
        if (got > 0) {
            count += static_cast<int>(got);
            continue;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        return count;
    }
}

}  // namespace client
