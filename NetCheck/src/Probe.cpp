#include "Probe.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "StopSignal.h"

namespace netcheck {

namespace {

bool Resolve(const std::string& address, in_addr& out) {
    if (inet_pton(AF_INET, address.c_str(), &out) == 1) {
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(address.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        return false;
    }
    out = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

// Waits for the pending connect; the wait is counted on the monotonic clock across interrupted
// polls.
EProbe WaitConnected(int fd, const StopSignal& stop, int waitMs) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (stop.Stopped()) {
            return EProbe::kStopped;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return EProbe::kUnreachable;
        }
        pollfd fds[2] = {{fd, POLLOUT, 0}, {stop.Fd(), POLLIN, 0}};
        const int n = poll(fds, stop.Fd() >= 0 ? 2 : 1, static_cast<int>(left));
        if (n < 0 && errno != EINTR) {
            return EProbe::kUnreachable;
        }
        if (n > 0 && fds[0].revents != 0) {
            int error = 0;
            socklen_t size = sizeof(error);
            if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
                return EProbe::kUnreachable;
            }
            return error == 0 ? EProbe::kReachable : EProbe::kUnreachable;
        }
    }
}

}  // namespace

EProbe ProbeTcp(const std::string& address, int port, const StopSignal& stop, int waitMs) {
    if (stop.Stopped()) {
        return EProbe::kStopped;
    }
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(port));
    if (port < 1 || port > 65535 || !Resolve(address, peer.sin_addr)) {
        return stop.Stopped() ? EProbe::kStopped : EProbe::kUnreachable;
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return EProbe::kUnreachable;
    }
    EProbe result = EProbe::kUnreachable;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof(peer)) == 0) {
        result = EProbe::kReachable;
    } else if (errno == EINPROGRESS || errno == EINTR) {
        result = WaitConnected(fd, stop, waitMs);
    }
    close(fd);
    return result;
}

}  // namespace netcheck
