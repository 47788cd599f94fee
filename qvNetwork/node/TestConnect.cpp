#include "TestConnect.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/HostLookup.h"

namespace qvNet {

namespace {

// Waits for the end of a non-blocking connect; true when it connected.
bool AwaitConnect(int fd, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd entry{fd, POLLOUT, 0};
        const int ready = poll(&entry, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return false;
        }
        int error = 0;
        socklen_t size = sizeof error;
        return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
}

}  // namespace

bool TestTcpConnect(const std::string& host, int port, int timeoutMs) {
    uint32_t address = 0;
    if (port <= 0 || port > 65535 || platform::ResolveHostNow(host, &address) != 0) {
        return false;
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = address;
    target.sin_port = htons(static_cast<uint16_t>(port));
    bool connected = false;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0) {
        if (connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) {
            connected = true;
        } else if (errno == EINPROGRESS) {
            connected = AwaitConnect(fd, timeoutMs);
        }
    }
    close(fd);
    return connected;
}

}  // namespace qvNet
