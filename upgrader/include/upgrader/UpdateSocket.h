// The one TCP connection of an upgrader run.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>

namespace upgrader {

inline constexpr std::chrono::milliseconds kDefaultReplyWait{600'000};

class UpdateSocket {
public:
    UpdateSocket() = default;
    ~UpdateSocket();
    UpdateSocket(const UpdateSocket&) = delete;
    UpdateSocket& operator=(const UpdateSocket&) = delete;

    // How long ReceiveReply waits for bytes (600 s unless set; tests shorten it). May be set from
    // another thread: a receive already waiting takes the new wait within a tenth of a second.
    void SetReplyWait(std::chrono::milliseconds wait) { wait_ms_ = wait.count(); }

    // 1 connected, 0 failed (a name that cannot be resolved fails too).
    int ConnectServer(const std::string& host, int port);
    // size sent, -1 failed, -2 the connection is closed. A send that would block or was
    // interrupted is retried.
    int SendRequest(const char* data, size_t size);
    // Bytes received; 0 when the server closed the connection; -1 when nothing came within the
    // wait or the receive failed.
    long ReceiveReply(char* buffer, size_t size);

    // Ends a connect, send or receive running on another thread; the socket stays open until
    // Close() or destruction.
    void Interrupt();
    void Close();

private:
    std::mutex close_mutex_;  // guards closing fd_ against a shutdown from another thread
    std::atomic<int> fd_{-1};
    std::atomic<bool> interrupted_{false};
    std::atomic<long long> wait_ms_{kDefaultReplyWait.count()};
};

}  // namespace upgrader
