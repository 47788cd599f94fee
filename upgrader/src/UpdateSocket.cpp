#include "upgrader/UpdateSocket.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace upgrader {

UpdateSocket::~UpdateSocket() {
    Close();
}

int UpdateSocket::ConnectServer(const std::string& host, int port) {
    Close();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (host.empty() || port <= 0 || port > 65535 ||
        getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        return 0;
    }
    int connected = -1;
    for (addrinfo* entry = found; entry != nullptr && connected < 0 && !interrupted_;
         entry = entry->ai_next) {
        const int fd =
            socket(entry->ai_family, entry->ai_socktype | SOCK_CLOEXEC, entry->ai_protocol);
        if (fd < 0) {
            continue;
        }
        fd_ = fd;
        if (connect(fd, entry->ai_addr, entry->ai_addrlen) == 0) {
            connected = fd;
        } else {
            Close();
        }
    }
    freeaddrinfo(found);
    if (connected < 0 || interrupted_) {
        Close();
        return 0;
    }
    const int on = 1;
    setsockopt(connected, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return 1;
}

int UpdateSocket::SendRequest(const char* data, size_t size) {
    size_t sent = 0;
    while (sent < size) {
        const int fd = fd_;
        if (fd < 0 || interrupted_) {
            return -1;
        }
        const ssize_t done = send(fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (done > 0) {
            sent += static_cast<size_t>(done);
            continue;
        }
        if (done < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        return done < 0 && (errno == EPIPE || errno == ECONNRESET) ? -2 : -1;
    }
    return static_cast<int>(size);
}

long UpdateSocket::ReceiveReply(char* buffer, size_t size) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const int fd = fd_;
        if (fd < 0 || interrupted_) {
            return -1;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            start + std::chrono::milliseconds(wait_ms_.load()) - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return -1;
        }
        pollfd entry{fd, POLLIN, 0};
        const int ready = poll(&entry, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
        if (ready < 0 && errno != EINTR) {
            return -1;
        }
        if (ready <= 0) {
            continue;
        }
        const ssize_t got = recv(fd, buffer, size, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        return got < 0 ? -1 : static_cast<long>(got);
    }
}

void UpdateSocket::Interrupt() {
    interrupted_ = true;
    std::lock_guard<std::mutex> lock(close_mutex_);
    const int fd = fd_;
    if (fd >= 0) {
        shutdown(fd, SHUT_RDWR);
    }
}

void UpdateSocket::Close() {
    std::lock_guard<std::mutex> lock(close_mutex_);
    const int fd = fd_.exchange(-1);
    if (fd >= 0) {
        close(fd);
    }
}

}  // namespace upgrader
