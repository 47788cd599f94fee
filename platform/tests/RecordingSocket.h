// A kit socket that records the events it is given, for the socket kit's tests.
#pragma once

#include <arpa/inet.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/AsyncSocketEx.h"
#include "qvEngine/EventLoop.h"

struct SSocketEvent {
    long Event;
    int Error;
    bool operator==(const SSocketEvent& o) const { return Event == o.Event && Error == o.Error; }
};

inline std::ostream& operator<<(std::ostream& out, const SSocketEvent& e) {
    return out << "{event " << e.Event << ", error " << e.Error << "}";
}

class CRecordingSocket : public CAsyncSocketEx {
public:
    std::vector<SSocketEvent> Events;
    std::string Received;
    bool ReadOnReceive = true;               // drain the socket on FD_READ
    CRecordingSocket* AcceptInto = nullptr;  // take connections on FD_ACCEPT
    std::function<void(long event)> After;   // runs after an event was recorded

    bool Has(long event) const { return Count(event) > 0; }
    int Count(long event) const {
        int n = 0;
        for (const SSocketEvent& e : Events) {
            n += e.Event == event ? 1 : 0;
        }
        return n;
    }
    int ErrorOf(long event) const {
        for (const SSocketEvent& e : Events) {
            if (e.Event == event) {
                return e.Error;
            }
        }
        return -1;
    }

    // Reads whatever waits into Received; returns the last Receive result.
    int Drain() {
        char buffer[4096];
        int got = 0;
        while ((got = Receive(buffer, sizeof(buffer))) > 0) {
            Received.append(buffer, static_cast<size_t>(got));
        }
        return got;
    }

    unsigned short LocalPort() const {
        sockaddr_in local{};
        return GetSockName(&local) ? ntohs(local.sin_port) : 0;
    }

protected:
    void OnAccept(int error) override {
        Record(FD_ACCEPT, error);
        if (AcceptInto != nullptr) {
            Accept(*AcceptInto);
        }
        Finish(FD_ACCEPT);
    }
    void OnClose(int error) override {
        Record(FD_CLOSE, error);
        Finish(FD_CLOSE);
    }
    void OnConnect(int error) override {
        Record(FD_CONNECT, error);
        Finish(FD_CONNECT);
    }
    void OnReceive(int error) override {
        Record(FD_READ, error);
        if (ReadOnReceive) {
            Drain();
        }
        Finish(FD_READ);
    }
    void OnSend(int error) override {
        Record(FD_WRITE, error);
        Finish(FD_WRITE);
    }

private:
    void Record(long event, int error) { Events.push_back({event, error}); }
    void Finish(long event) {
        if (After) {
            After(event);
        }
    }
};

// Runs the main loop until done() holds, at most timeout.
inline bool RunMainLoopUntil(const std::function<bool()>& done,
                             std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
    return qvEngine::MainLoop().RunUntil(done, timeout);
}
