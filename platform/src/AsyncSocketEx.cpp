#include "platform/AsyncSocketEx.h"

#include <arpa/inet.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/SocketError.h"
#include "platform/SocketHelperWindow.h"
#include "qvEngine/Check.h"

using platform::CSocketHelperWindow;
using platform::ESocketPhase;
using platform::SetLastSocketError;
using platform::SocketErrorFromErrno;

namespace {

using qvEngine::EventLoop;

// Fails the calling kit operation with code; returns false for the caller to pass on.
bool Fail(int code) {
    SetLastSocketError(code);
    return false;
}

int FailCount(int code) {
    SetLastSocketError(code);
    return SOCKET_ERROR;
}

// Outcomes of a connection attempt that Linux may report at once while Windows reports them
// through FD_CONNECT; the kit reports them the Windows way.
bool IsConnectOutcome(int err) {
    switch (err) {
        case ECONNREFUSED:
        case ECONNRESET:
        case ECONNABORTED:
        case ENETUNREACH:
        case EHOSTUNREACH:
        case ENETDOWN:
        case ETIMEDOUT:
            return true;
        default:
            return false;
    }
}

int PendingSocketError(int fd) {
    int err = 0;
    socklen_t length = sizeof(err);
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &length) != 0) {
        return errno;
    }
    return err;
}

}  // namespace

CAsyncSocketEx::CAsyncSocketEx() : alive_(std::make_shared<char>(0)) {}

CAsyncSocketEx::~CAsyncSocketEx() {
    Close();
}

void CAsyncSocketEx::OnAccept(int) {}
void CAsyncSocketEx::OnClose(int) {}
void CAsyncSocketEx::OnConnect(int) {}
void CAsyncSocketEx::OnReceive(int) {}
void CAsyncSocketEx::OnSend(int) {}

bool CAsyncSocketEx::Create(int socketType, long eventMask, unsigned port) {
    if (fd_ != INVALID_SOCKET || !qvEngine::MainLoop().IsLoopThread() || port > 65535 ||
        (socketType != SOCK_STREAM && socketType != SOCK_DGRAM)) {
        return Fail(WSAEINVAL);
    }
    const int fd = socket(AF_INET, socketType | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return Fail(SocketErrorFromErrno(errno));
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0) {
        const int err = errno;
        ::close(fd);
        return Fail(SocketErrorFromErrno(err));
    }
    return Attach(fd, socketType, eventMask, EState::Idle);
}

bool CAsyncSocketEx::Attach(int fd, int socketType, long eventMask, EState state) {
    fd_ = fd;
    socketType_ = socketType;
    eventMask_ = eventMask;
    state_ = state;
    readPaused_ = false;
    readFinished_ = false;
    closeReported_ = false;
    endedWith_ = 0;
    // Windows reports FD_WRITE as soon as a datagram socket or a connected socket can send.
    writeWanted_ = !IsStream() || state == EState::Connected;
    tableIndex_ = CSocketHelperWindow::Instance().Attach(this);
    UpdateWatch();
    if (watch_ == 0 && (!IsStream() || state == EState::Connected)) {
        Close();  // the loop refused to watch it: a socket without events is of no use
        return Fail(WSAENOBUFS);
    }
    return true;
}

bool CAsyncSocketEx::AsyncSelect(long eventMask) {
    if (fd_ == INVALID_SOCKET) {
        return Fail(WSAENOTSOCK);
    }
    const bool addsWrite = (eventMask & FD_WRITE) && !(eventMask_ & FD_WRITE);
    eventMask_ = eventMask;
    if (addsWrite && (!IsStream() || state_ == EState::Connected)) {
        writeWanted_ = true;
    }
    UpdateWatch();
    return true;
}

void CAsyncSocketEx::Close() {
    if (lookup_ != 0) {
        platform::CancelHostLookup(lookup_);
        lookup_ = 0;
    }
    lookupAddresses_.clear();
    if (fd_ == INVALID_SOCKET) {
        return;
    }
    StopWatch();
    CSocketHelperWindow::Instance().Detach(tableIndex_, this);
    ::close(fd_);
    fd_ = INVALID_SOCKET;
    state_ = EState::Idle;
    endedWith_ = 0;
    ++generation_;
}

// --- Watching --------------------------------------------------------------------------------

void CAsyncSocketEx::UpdateWatch() {
    if (fd_ == INVALID_SOCKET) {
        return;
    }
    unsigned interest = 0;
    if (state_ == EState::Connecting) {
        interest = EventLoop::kWatchWrite;  // writable (or an error) ends the attempt
    } else if (state_ == EState::Listening) {
        if ((eventMask_ & FD_ACCEPT) && !readPaused_) {
            interest = EventLoop::kWatchRead;
        }
    } else if (!IsStream() || state_ == EState::Connected) {
        const bool wantsRead = (eventMask_ & (FD_READ | FD_CLOSE | FD_FORCEREAD)) != 0;
        if (wantsRead && !readPaused_ && !readFinished_) {
            interest |= EventLoop::kWatchRead;
        }
        if (writeWanted_ && (eventMask_ & FD_WRITE)) {
            interest |= EventLoop::kWatchWrite;
        }
    } else {
        // A stream socket that is neither connecting nor connected: Linux reports a hang-up on
        // it at once, so it is not watched at all.
        StopWatch();
        return;
    }
    EventLoop& loop = qvEngine::MainLoop();
    if (watch_ == 0) {
        qvEngine::SFdWatchHandlers handlers;
        handlers.OnRead = [this] { OnWatchRead(); };
        handlers.OnWrite = [this] { OnWatchWrite(); };
        handlers.OnError = [this] { OnWatchError(); };
        watch_ = loop.AddWatch(fd_, interest, std::move(handlers));
        watchInterest_ = interest;
    } else if (interest != watchInterest_ && loop.SetWatchInterest(watch_, interest)) {
        watchInterest_ = interest;
    }
}

void CAsyncSocketEx::StopWatch() {
    if (watch_ != 0) {
        qvEngine::MainLoop().RemoveWatch(watch_);
        watch_ = 0;
        watchInterest_ = 0;
    }
}

void CAsyncSocketEx::OnWatchRead() {
    if (state_ == EState::Listening) {
        readPaused_ = true;
        UpdateWatch();
        Dispatch(FD_ACCEPT, 0);
        return;
    }
    DispatchRead();
}

void CAsyncSocketEx::DispatchRead() {
    int waiting = 0;
    char probe = 0;
    if (!IsStream()) {
        // An empty datagram carries nothing and would make every later read event look empty:
        // it is taken off the queue here.
        while (GetPendingBytes(&waiting) && waiting == 0) {
            if (recv(fd_, &probe, sizeof(probe), MSG_PEEK | MSG_DONTWAIT) != 0) {
                break;
            }
            recv(fd_, &probe, 0, MSG_DONTWAIT);
        }
        if (waiting == 0) {
            return;  // nothing (or only an error that a send or receive will report) waits
        }
    } else if (!GetPendingBytes(&waiting) || waiting == 0) {
        const ssize_t peeked = recv(fd_, &probe, sizeof(probe), MSG_PEEK | MSG_DONTWAIT);
        if (peeked == 0) {
            ReportClose(0);
            return;
        }
        if (peeked < 0) {
            const int err = errno;
            if (err != EAGAIN && err != EWOULDBLOCK && err != EINTR) {
                ReportClose(SocketErrorFromErrno(err, ESocketPhase::Established));
            }
            return;
        }
    }
    if (!(eventMask_ & (FD_READ | FD_FORCEREAD))) {
        // Bytes wait but nobody asked to hear of them: stop watching until someone reads.
        readPaused_ = true;
        UpdateWatch();
        return;
    }
    const std::weak_ptr<void> alive = alive_;
    const uint64_t generation = generation_;
    const uint64_t readsBefore = reads_;
    // Bytes counted just now need no second count on the way to the handler: only a read whose
    // bytes were not counted goes through the read event's own check.
    Dispatch(waiting > 0 ? FD_FORCEREAD : FD_READ, 0);
    // Unless the handler closed (and maybe reopened) the socket or went away with it.
    if (!alive.expired() && generation_ == generation && reads_ == readsBefore) {
        readPaused_ = true;
        UpdateWatch();
    }
}

void CAsyncSocketEx::ReportClose(int errorCode) {
    readFinished_ = true;
    UpdateWatch();
    if (closeReported_) {
        return;
    }
    closeReported_ = true;
    if (eventMask_ & FD_CLOSE) {
        Dispatch(FD_CLOSE, errorCode);
    }
}

bool CAsyncSocketEx::EndWithError(int errorCode) {
    if (fd_ == INVALID_SOCKET || !IsStream() || state_ != EState::Connected || closeReported_) {
        return false;
    }
    endedWith_ = errorCode;
    ::shutdown(fd_, SHUT_RDWR);  // the peer sees the end; nothing more is read or written here
    readFinished_ = true;
    writeWanted_ = false;
    closeReported_ = true;
    StopWatch();
    if (eventMask_ & FD_CLOSE) {
        DeferEvent(FD_CLOSE, errorCode);
    }
    return true;
}

size_t platform::EndConnectionsTo(const sockaddr_in& peer, int errorCode) {
    QV_DCHECK(qvEngine::MainLoop().IsLoopThread());
    CSocketHelperWindow& window = CSocketHelperWindow::Instance();
    size_t ended = 0;
    for (size_t index = 0; index < window.TableSize(); ++index) {
        CAsyncSocketEx* socket = window.SocketAt(index);
        sockaddr_in address{};
        if (socket != nullptr && socket->IsStream() &&
            socket->state_ == CAsyncSocketEx::EState::Connected && socket->GetPeerName(&address) &&
            address.sin_addr.s_addr == peer.sin_addr.s_addr && address.sin_port == peer.sin_port &&
            socket->EndWithError(errorCode)) {
            ++ended;
        }
    }
    return ended;
}

void CAsyncSocketEx::OnWatchWrite() {
    if (state_ == EState::Connecting) {
        FinishConnect();
        return;
    }
    writeWanted_ = false;
    UpdateWatch();
    if (eventMask_ & FD_WRITE) {
        Dispatch(FD_WRITE, 0);
    }
}

void CAsyncSocketEx::OnWatchError() {
    if (state_ == EState::Connecting) {
        FinishConnect();
        return;
    }
    const int err = PendingSocketError(fd_);  // reading it also clears it
    if (!IsStream()) {
        return;  // a datagram socket carries on after an error report
    }
    if (closeReported_) {
        StopWatch();  // a hang-up stays reported for good: nothing more will come
        return;
    }
    const std::weak_ptr<void> alive = alive_;
    const uint64_t generation = generation_;
    ReportClose(SocketErrorFromErrno(err, ESocketPhase::Established));
    if (!alive.expired() && generation_ == generation) {
        StopWatch();
    }
}

void CAsyncSocketEx::FinishConnect() {
    const int err = PendingSocketError(fd_);
    if (err == 0) {
        state_ = EState::Connected;
        writeWanted_ = true;  // Windows reports FD_WRITE right after a connection is made
        UpdateWatch();
    } else {
        state_ = EState::Idle;
        StopWatch();  // the socket is dead; only Close is left to do
    }
    if (eventMask_ & FD_CONNECT) {
        Dispatch(FD_CONNECT, SocketErrorFromErrno(err, ESocketPhase::Connecting));
    }
}

void CAsyncSocketEx::Dispatch(long event, int errorCode) {
    CSocketHelperWindow::Instance().WindowProc(
        WM_SOCKETEX_NOTIFY + static_cast<unsigned>(tableIndex_), static_cast<uintptr_t>(fd_),
        platform::MakeSocketEventParam(event, errorCode));
}

void CAsyncSocketEx::DeferEvent(long event, int errorCode) {
    CSocketHelperWindow::Instance().Post(tableIndex_, static_cast<uintptr_t>(fd_),
                                         platform::MakeSocketEventParam(event, errorCode));
}

// --- Connecting ------------------------------------------------------------------------------

bool CAsyncSocketEx::Connect(const sockaddr* address, socklen_t length) {
    if (fd_ == INVALID_SOCKET) {
        return Fail(WSAENOTSOCK);
    }
    if (address == nullptr) {
        return Fail(WSAEFAULT);
    }
    if (state_ == EState::Connecting) {
        return Fail(WSAEALREADY);
    }
    if (::connect(fd_, address, length) == 0) {
        if (IsStream()) {
            // Made at once (possible on loopback): FD_CONNECT still reports it, as on Windows.
            return WatchConnecting();
        }
        return true;
    }
    const int err = errno;
    if (err == EINPROGRESS && IsStream()) {
        if (!WatchConnecting()) {
            return false;
        }
        return Fail(WSAEWOULDBLOCK);
    }
    if (IsStream() && IsConnectOutcome(err)) {
        StopWatch();
        if (eventMask_ & FD_CONNECT) {
            DeferEvent(FD_CONNECT, SocketErrorFromErrno(err, ESocketPhase::Connecting));
        }
        return Fail(WSAEWOULDBLOCK);
    }
    return Fail(SocketErrorFromErrno(err));
}

bool CAsyncSocketEx::WatchConnecting() {
    state_ = EState::Connecting;
    UpdateWatch();
    if (watch_ == 0) {
        state_ = EState::Idle;  // no event could ever end the attempt
        return Fail(WSAENOBUFS);
    }
    return true;
}

bool CAsyncSocketEx::Connect(const char* host, unsigned port) {
    if (fd_ == INVALID_SOCKET) {
        return Fail(WSAENOTSOCK);
    }
    if (host == nullptr || port > 65535) {
        return Fail(WSAEINVAL);
    }
    uint32_t address = 0;
    if (platform::ParseDottedIPv4(host, &address)) {
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_addr.s_addr = address;
        target.sin_port = htons(static_cast<uint16_t>(port));
        return Connect(reinterpret_cast<const sockaddr*>(&target), sizeof(target));
    }
    if (lookup_ != 0) {
        platform::CancelHostLookup(lookup_);
    }
    lookupAddresses_.clear();
    lookupPort_ = port;
    lookup_ = platform::StartHostLookup(
        host, [](platform::HostLookupId id, const platform::SHostLookupResult& result) {
            CSocketHelperWindow::Instance().OnHostLookupDone(id, result);
        });
    if (lookup_ == 0) {
        return Fail(WSAEINVAL);
    }
    return Fail(WSAEWOULDBLOCK);
}

void CAsyncSocketEx::TakeLookupResult(const platform::SHostLookupResult& result) {
    lookupAddresses_ = result.Addresses;
}

void CAsyncSocketEx::ConnectAfterLookup(int lookupError) {
    const std::vector<uint32_t> addresses = std::move(lookupAddresses_);
    lookupAddresses_.clear();
    lookup_ = 0;
    if (lookupError == 0 && addresses.empty()) {
        lookupError = WSANO_DATA;
    }
    if (lookupError != 0) {
        OnConnect(lookupError);
        return;
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = addresses.front();
    target.sin_port = htons(static_cast<uint16_t>(lookupPort_));
    if (!Connect(reinterpret_cast<const sockaddr*>(&target), sizeof(target))) {
        const int code = platform::GetLastSocketError();
        if (code != WSAEWOULDBLOCK) {
            OnConnect(code);
        }
    }
}

bool CAsyncSocketEx::Listen(int backlog) {
    if (fd_ == INVALID_SOCKET || !IsStream()) {
        return Fail(fd_ == INVALID_SOCKET ? WSAENOTSOCK : WSAEOPNOTSUPP);
    }
    if (::listen(fd_, backlog) != 0) {
        return Fail(SocketErrorFromErrno(errno));
    }
    state_ = EState::Listening;
    readPaused_ = false;
    UpdateWatch();
    return true;
}

bool CAsyncSocketEx::Accept(CAsyncSocketEx& connected, sockaddr_in* peer) {
    if (fd_ == INVALID_SOCKET || state_ != EState::Listening) {
        return Fail(WSAEINVAL);
    }
    if (connected.fd_ != INVALID_SOCKET) {
        return Fail(WSAEINVAL);
    }
    ++reads_;
    readPaused_ = false;
    UpdateWatch();
    sockaddr_in from{};
    socklen_t length = sizeof(from);
    const int fd =
        accept4(fd_, reinterpret_cast<sockaddr*>(&from), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
        return Fail(SocketErrorFromErrno(errno));
    }
    if (peer != nullptr) {
        *peer = from;
    }
    return connected.Attach(fd, SOCK_STREAM, eventMask_, EState::Connected);
}

// --- Data ------------------------------------------------------------------------------------

bool CAsyncSocketEx::PrepareTransfer(int length, bool isRead) {
    if (fd_ == INVALID_SOCKET) {
        return Fail(WSAENOTSOCK);
    }
    if (length < 0) {
        return Fail(WSAEINVAL);
    }
    if (endedWith_ != 0) {
        return Fail(endedWith_);
    }
    if (isRead) {
        // Reading is what lets the next FD_READ come.
        ++reads_;
        if (readPaused_) {
            readPaused_ = false;
            UpdateWatch();
        }
    }
    return true;
}

int CAsyncSocketEx::SendResult(ssize_t sent) {
    if (sent >= 0) {
        return static_cast<int>(sent);
    }
    const int err = errno;
    if (err == EAGAIN || err == EWOULDBLOCK) {
        writeWanted_ = true;  // FD_WRITE once the socket takes bytes again
        UpdateWatch();
    }
    return FailCount(SocketErrorFromErrno(err, ESocketPhase::Established));
}

int CAsyncSocketEx::Receive(void* buffer, int length, int flags) {
    if (!PrepareTransfer(length, true)) {
        return SOCKET_ERROR;
    }
    const ssize_t got = recv(fd_, buffer, static_cast<size_t>(length), flags | MSG_DONTWAIT);
    if (got < 0) {
        return FailCount(SocketErrorFromErrno(errno, ESocketPhase::Established));
    }
    return static_cast<int>(got);
}

int CAsyncSocketEx::Send(const void* buffer, int length, int flags) {
    if (!PrepareTransfer(length, false)) {
        return SOCKET_ERROR;
    }
    return SendResult(
        send(fd_, buffer, static_cast<size_t>(length), flags | MSG_NOSIGNAL | MSG_DONTWAIT));
}

int CAsyncSocketEx::ReceiveFrom(void* buffer, int length, sockaddr_in* from, int flags) {
    if (!PrepareTransfer(length, true)) {
        return SOCKET_ERROR;
    }
    sockaddr_in source{};
    socklen_t sourceLength = sizeof(source);
    const ssize_t got = recvfrom(fd_, buffer, static_cast<size_t>(length),
                                 flags | MSG_DONTWAIT | (IsStream() ? 0 : MSG_TRUNC),
                                 reinterpret_cast<sockaddr*>(&source), &sourceLength);
    if (got < 0) {
        return FailCount(SocketErrorFromErrno(errno, ESocketPhase::Established));
    }
    if (from != nullptr) {
        *from = source;
    }
    if (got > length) {
        return FailCount(WSAEMSGSIZE);  // the datagram was longer than the buffer
    }
    return static_cast<int>(got);
}

int CAsyncSocketEx::SendTo(const void* buffer, int length, const sockaddr_in& to, int flags) {
    if (!PrepareTransfer(length, false)) {
        return SOCKET_ERROR;
    }
    return SendResult(sendto(fd_, buffer, static_cast<size_t>(length),
                             flags | MSG_NOSIGNAL | MSG_DONTWAIT,
                             reinterpret_cast<const sockaddr*>(&to), sizeof(to)));
}

// --- Options ---------------------------------------------------------------------------------

bool CAsyncSocketEx::ShutDown(int how) {
    if (fd_ == INVALID_SOCKET) {
        return Fail(WSAENOTSOCK);
    }
    if (::shutdown(fd_, how) != 0) {
        return Fail(SocketErrorFromErrno(errno, ESocketPhase::Established));
    }
    return true;
}

bool CAsyncSocketEx::GetPendingBytes(int* count) const {
    *count = 0;
    if (fd_ == INVALID_SOCKET) {
        return Fail(WSAENOTSOCK);
    }
    int waiting = 0;
    if (ioctl(fd_, FIONREAD, &waiting) != 0) {
        return Fail(SocketErrorFromErrno(errno, ESocketPhase::Established));
    }
    *count = waiting;
    return true;
}

bool CAsyncSocketEx::SetSockOpt(int level, int name, const void* value, socklen_t length) {
    if (fd_ == INVALID_SOCKET) {
        return Fail(WSAENOTSOCK);
    }
    if (setsockopt(fd_, level, name, value, length) != 0) {
        return Fail(SocketErrorFromErrno(errno));
    }
    return true;
}

bool CAsyncSocketEx::GetSockOpt(int level, int name, void* value, socklen_t* length) const {
    if (fd_ == INVALID_SOCKET) {
        return Fail(WSAENOTSOCK);
    }
    if (getsockopt(fd_, level, name, value, length) != 0) {
        return Fail(SocketErrorFromErrno(errno));
    }
    return true;
}

bool CAsyncSocketEx::GetSockName(sockaddr_in* address) const {
    socklen_t length = sizeof(*address);
    if (fd_ == INVALID_SOCKET ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(address), &length) != 0) {
        return Fail(fd_ == INVALID_SOCKET ? WSAENOTSOCK : SocketErrorFromErrno(errno));
    }
    return true;
}

bool CAsyncSocketEx::GetPeerName(sockaddr_in* address) const {
    socklen_t length = sizeof(*address);
    if (fd_ == INVALID_SOCKET ||
        getpeername(fd_, reinterpret_cast<sockaddr*>(address), &length) != 0) {
        return Fail(fd_ == INVALID_SOCKET ? WSAENOTSOCK : SocketErrorFromErrno(errno));
    }
    return true;
}
