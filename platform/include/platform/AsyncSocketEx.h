// The asynchronous socket kit: non-blocking IPv4 TCP and UDP sockets whose events (connect, read,
// write, accept, close) reach virtual handlers on the main loop's thread, with Windows socket
// error codes (platform/SocketError.h).
//
// Events follow the Windows asynchronous-select rules, so that code written for them works
// unchanged:
//   - FD_CONNECT once per connection attempt, with the error code of its outcome; a connect that
//     fails at once (refused on loopback ...) still reports through FD_CONNECT, later.
//   - FD_READ while bytes wait; after one FD_READ the next comes only once Receive/ReceiveFrom
//     was called (a handler that does not read is not called again and again).
//   - FD_WRITE after the connection is made and after a Send that found the socket full (code
//     WSAEWOULDBLOCK), once it can take bytes again.
//   - FD_CLOSE once, when the peer closed (code 0) or the connection failed (10054 reset ...),
//     after the bytes that arrived before it were read.
//   - FD_ACCEPT while a connection waits on a listening socket (again after each Accept).
// Readiness is routed through the helper window's procedure (platform/SocketHelperWindow.h), which
// checks that the event belongs to the socket before calling its handler.
//
// Threads: the main loop's thread only; Create fails elsewhere. A handler may close or delete its
// socket.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/HostLookup.h"
#include "qvEngine/EventLoop.h"

// Event bits of Create and AsyncSelect, and the low word of an event message.
constexpr long FD_READ = 0x01;
constexpr long FD_WRITE = 0x02;
constexpr long FD_OOB = 0x04;
constexpr long FD_ACCEPT = 0x08;
constexpr long FD_CONNECT = 0x10;
constexpr long FD_CLOSE = 0x20;
constexpr long FD_FORCEREAD = 0x8000;  // a read the kit asks for itself; never filtered

constexpr int INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;

class CAsyncSocketEx;

namespace platform {
class CSocketHelperWindow;

// Fault hook for tests. A loopback peer cannot make the kernel abort a connection with an
// arbitrary code, so this ends every connected TCP socket whose peer is `peer` (address and port)
// as if the network had: the peer sees the connection end, the socket's owner hears FD_CLOSE with
// errorCode (10053 ...) on a later loop turn, and Send and Receive fail with that code until the
// socket is closed. Returns how many sockets it ended. Main loop thread only.
size_t EndConnectionsTo(const sockaddr_in& peer, int errorCode);
}  // namespace platform

class CAsyncSocketEx {
public:
    CAsyncSocketEx();
    // Closes the socket quietly.
    virtual ~CAsyncSocketEx();
    CAsyncSocketEx(const CAsyncSocketEx&) = delete;
    CAsyncSocketEx& operator=(const CAsyncSocketEx&) = delete;

    // Makes a non-blocking socket (SOCK_STREAM or SOCK_DGRAM) bound to any local address at port
    // (0: one the system picks) that reports the events in eventMask. False with the error in
    // GetLastSocketError() (WSAEINVAL when a socket exists already or off the main thread).
    bool Create(int socketType = SOCK_STREAM,
                long eventMask = FD_READ | FD_WRITE | FD_ACCEPT | FD_CONNECT | FD_CLOSE,
                unsigned port = 0);
    // Replaces the reported events (0: none). Selecting FD_WRITE on a connected socket reports
    // FD_WRITE once when it can take bytes.
    bool AsyncSelect(long eventMask);
    long GetEventMask() const { return eventMask_; }

    // Closes the socket without any event; a pending host look-up is forgotten. Safe to repeat.
    void Close();

    // Starts connecting. True when connected at once (FD_CONNECT still follows for TCP); false
    // with WSAEWOULDBLOCK when the outcome comes as FD_CONNECT; false with another code when the
    // attempt could not start.
    bool Connect(const sockaddr* address, socklen_t length);
    // A dotted address connects as above. A host name starts a look-up and returns false with
    // WSAEWOULDBLOCK; the connection to its first address follows, and a look-up failure reaches
    // the connect handler with its code (WSAHOST_NOT_FOUND ...).
    bool Connect(const char* host, unsigned port);

    bool Listen(int backlog = 5);
    // Takes a waiting connection into connected, which must not hold a socket; the new socket
    // reports the events of this one.
    bool Accept(CAsyncSocketEx& connected, sockaddr_in* peer = nullptr);

    // Byte counts, or SOCKET_ERROR with the code in GetLastSocketError(). Receive returns 0 once
    // the peer closed. ReceiveFrom of a datagram longer than length keeps its first length bytes
    // and fails with WSAEMSGSIZE, as on Windows.
    int Receive(void* buffer, int length, int flags = 0);
    int Send(const void* buffer, int length, int flags = 0);
    int ReceiveFrom(void* buffer, int length, sockaddr_in* from, int flags = 0);
    int SendTo(const void* buffer, int length, const sockaddr_in& to, int flags = 0);

    bool ShutDown(int how = SHUT_RDWR);
    // The number of bytes a Receive would return now (for a datagram socket: the next datagram's).
    bool GetPendingBytes(int* count) const;
    bool SetSockOpt(int level, int name, const void* value, socklen_t length);
    bool GetSockOpt(int level, int name, void* value, socklen_t* length) const;
    bool GetSockName(sockaddr_in* address) const;
    bool GetPeerName(sockaddr_in* address) const;

    int GetSocketHandle() const { return fd_; }
    // Index of the socket in the helper window's table while it holds a socket.
    size_t GetTableIndex() const { return tableIndex_; }

    // When 1, a read event that finds no bytes waiting writes one line to the event log.
    void SetZeroReadLogging(int flag) { zeroReadLogging_ = flag; }
    int GetZeroReadLogging() const { return zeroReadLogging_; }

protected:
    // The event handlers; errorCode is 0 or a Windows socket code. They do nothing here.
    virtual void OnAccept(int errorCode);
    virtual void OnClose(int errorCode);
    virtual void OnConnect(int errorCode);
    virtual void OnReceive(int errorCode);
    virtual void OnSend(int errorCode);

    // Expires when this object is destroyed: a handler that calls out to its owner checks it
    // before touching its members again.
    std::weak_ptr<void> LifeToken() const { return alive_; }
    // Changes each time the socket is closed: a handler that called out to its owner compares it
    // to tell whether the socket it was serving is still the one open (the owner may have closed
    // it and connected anew, and the new socket often gets the same descriptor number).
    uint64_t GetSocketGeneration() const { return generation_; }

private:
    friend class platform::CSocketHelperWindow;
    friend size_t platform::EndConnectionsTo(const sockaddr_in& peer, int errorCode);

    enum class EState { Idle, Connecting, Connected, Listening };

    bool IsStream() const { return socketType_ == SOCK_STREAM; }
    bool Attach(int fd, int socketType, long eventMask, EState state);
    // Watches the descriptor with the interest the state and the event rules call for.
    void UpdateWatch();
    void StopWatch();
    void OnWatchRead();
    void OnWatchWrite();
    void OnWatchError();
    // Enters the connecting state; false (WSAENOBUFS) when the loop cannot watch the socket.
    bool WatchConnecting();
    void FinishConnect();
    void DispatchRead();
    // Hands an event to the helper window's procedure now (or, when deferred, by a posted message).
    void Dispatch(long event, int errorCode);
    void DeferEvent(long event, int errorCode);
    void ReportClose(int errorCode);
    // The fault hook's end of a connected stream socket; false when it is not one.
    bool EndWithError(int errorCode);
    // The checks every Receive/Send variant makes first; false with the error set.
    bool PrepareTransfer(int length, bool isRead);
    // A send call's result as the kit reports it.
    int SendResult(ssize_t sent);
    // The helper window's end of a host look-up.
    void TakeLookupResult(const platform::SHostLookupResult& result);
    void ConnectAfterLookup(int lookupError);

    int fd_ = INVALID_SOCKET;
    int socketType_ = SOCK_STREAM;
    long eventMask_ = 0;
    EState state_ = EState::Idle;
    size_t tableIndex_ = 0;
    qvEngine::EventLoop::WatchId watch_ = 0;
    unsigned watchInterest_ = 0;
    bool readPaused_ = false;     // FD_READ or FD_ACCEPT given, no read since
    bool readFinished_ = false;   // end of stream or a failure seen: nothing more to read
    bool writeWanted_ = false;    // FD_WRITE owed once the socket can take bytes
    bool closeReported_ = false;  // FD_CLOSE given
    int endedWith_ = 0;           // the fault hook's code: every transfer fails with it
    uint64_t reads_ = 0;          // Receive/ReceiveFrom/Accept calls, to see a handler read
    uint64_t generation_ = 0;     // sockets closed so far
    int zeroReadLogging_ = 0;
    // A connect by host name: the pending look-up, the port, and the addresses it found.
    platform::HostLookupId lookup_ = 0;
    unsigned lookupPort_ = 0;
    std::vector<uint32_t> lookupAddresses_;
    std::shared_ptr<char> alive_;
};
