#include "socks/AsynTcpSocks.h"

#include <arpa/inet.h>

#include <memory>

#include "SocketSetup.h"
#include "platform/HostLookup.h"
#include "platform/SocketError.h"
#include "platform/TickCount.h"

namespace {

using socks::kMaxReadsPerEvent;

}  // namespace

CAsynTcpSocks::CAsynTcpSocks() : createdTick_(platform::GetTickCount()) {}

CAsynTcpSocks::~CAsynTcpSocks() = default;

void CAsynTcpSocks::GetStatus(SLinkStatus* status) {
    if (status == nullptr) {
        return;
    }
    status->State = connected_                            ? LINKSTATE_CONNECTED
                    : GetSocketHandle() != INVALID_SOCKET ? LINKSTATE_CONNECTING
                                                          : LINKSTATE_CLOSED;
    status->Tick = createdTick_;
    status->LatencyMs = -1;
    status->Reserved = 0;
}

void CAsynTcpSocks::OpenBuffers() {}
void CAsynTcpSocks::FreeBuffers() {}
void CAsynTcpSocks::OnData(const char*, int) {}
void CAsynTcpSocks::OnConnected() {}
void CAsynTcpSocks::OnClosed(int) {}
void CAsynTcpSocks::OnSocksEvent(int, int) {}
void CAsynTcpSocks::OnLinkEvent(int, int) {}
void CAsynTcpSocks::OnLookupFailed(int) {}

void CAsynTcpSocks::CloseQuietly() {
    CAsyncSocketEx::Close();
    negotiation_.Reset();
    connected_ = false;
}

int CAsynTcpSocks::Connect(const std::string& host, int port) {
    host_ = host;
    port_ = port;
    CloseQuietly();
    FreeBuffers();
    OpenBuffers();

    proxyMode_ = IsSocksProxyOn();
    if (!Create(SOCK_STREAM, FD_READ | FD_CONNECT | FD_CLOSE)) {
        OnLinkEvent(LINKEV_SOCKET_FAILED, platform::GetLastSocketError());
        return 0;
    }
    socks::ApplyLinkOptions(*this);
    receiveBuffer_.assign(socks::ReceiveBufferSize(*this) + 1, 0);

    bool started = false;
    if (proxyMode_) {
        proxy_ = GetSocksProxy();
        if (port < 0 || port > 65535) {
            CloseQuietly();
            OnLinkEvent(LINKEV_CONNECT_FAILED, WSAEINVAL);
            return 0;
        }
        // The CONNECT request names the target by its IPv4 address, so it is resolved here (a
        // dotted address at once, a name by a look-up that blocks).
        if (const int error = platform::ResolveHostNow(host, &targetAddress_); error != 0) {
            CloseQuietly();
            OnLookupFailed(error);
            return 0;
        }
        targetPort_ = htons(static_cast<uint16_t>(port));
        OnSocksEvent(socks::SOCKS_STAGE_NONE, 0);
        started = CAsyncSocketEx::Connect(proxy_.Host.c_str(), static_cast<unsigned>(proxy_.Port));
    } else {
        OnLinkEvent(LINKEV_CONNECTING, 0);
        started = CAsyncSocketEx::Connect(host.c_str(), static_cast<unsigned>(port));
    }
    const int error = platform::GetLastSocketError();
    if (started || error == WSAEWOULDBLOCK) {
        return 1;
    }
    CloseQuietly();
    OnLinkEvent(LINKEV_CONNECT_FAILED, error);
    return 0;
}

int CAsynTcpSocks::Close() {
    if (GetSocketHandle() != INVALID_SOCKET) {
        AsyncSelect(0);
        ShutDown(SHUT_RDWR);
    }
    CloseQuietly();
    proxyMode_ = false;
    return 1;
}

void CAsynTcpSocks::OnConnect(int errorCode) {
    if (errorCode != 0) {
        // The attempt is over and its socket is of no further use.
        CloseQuietly();
        const std::weak_ptr<void> alive = LifeToken();
        OnLinkEvent(LINKEV_CONNECT_FAILED, errorCode);
        if (!alive.expired()) {
            OnClosed(errorCode);
        }
        return;
    }
    if (!proxyMode_) {
        connected_ = true;
        OnConnected();
        return;
    }
    const std::string greeting = negotiation_.Start(
        proxy_.User, proxy_.Password, socks::BuildConnectRequest(targetAddress_, targetPort_));
    SendNegotiation(greeting);
}

bool CAsynTcpSocks::SendNegotiation(const std::string& message) {
    const int sent = Send(message.data(), static_cast<int>(message.size()));
    if (sent == static_cast<int>(message.size())) {
        return true;
    }
    // A message of a few hundred bytes on a fresh connection either goes whole or not at all.
    const int error = sent < 0 ? platform::GetLastSocketError() : WSAEWOULDBLOCK;
    CloseQuietly();
    const std::weak_ptr<void> alive = LifeToken();
    OnLinkEvent(LINKEV_SEND_FAILED, error);
    if (!alive.expired()) {
        OnClosed(error);
    }
    return false;
}

bool CAsynTcpSocks::Negotiate(const char* data, int length) {
    const std::weak_ptr<void> alive = LifeToken();
    const uint64_t generation = GetSocketGeneration();
    negotiation_.Feed(data, static_cast<size_t>(length));
    for (;;) {
        socks::CSocksNegotiation::SStep step = negotiation_.Next();
        switch (step.Kind) {
            case socks::CSocksNegotiation::SStep::NeedMore:
                return true;
            case socks::CSocksNegotiation::SStep::Send:
                if (!SendNegotiation(step.Bytes)) {
                    return false;
                }
                break;
            case socks::CSocksNegotiation::SStep::Failed:
                CloseQuietly();
                OnSocksEvent(step.Stage, step.Code);
                if (!alive.expired()) {
                    OnClosed(0);
                }
                return false;
            case socks::CSocksNegotiation::SStep::Done: {
                const std::string rest = negotiation_.TakeRemainder();
                connected_ = true;
                OnConnected();
                if (alive.expired() || GetSocketGeneration() != generation) {
                    return false;
                }
                if (!rest.empty()) {
                    OnData(rest.data(), static_cast<int>(rest.size()));
                }
                return !alive.expired() && GetSocketGeneration() == generation;
            }
        }
    }
}

void CAsynTcpSocks::OnReceive(int errorCode) {
    if (errorCode != 0) {
        OnLinkEvent(LINKEV_RECV_FAILED, errorCode);
        return;
    }
    const std::weak_ptr<void> alive = LifeToken();
    const uint64_t generation = GetSocketGeneration();
    const int capacity = static_cast<int>(receiveBuffer_.size()) - 1;
    int error = 0;
    bool drained = false;
    for (int reads = 0; reads < kMaxReadsPerEvent; ++reads) {
        const int got = Receive(receiveBuffer_.data(), capacity);
        if (got <= 0) {
            error = got == 0 ? 0 : platform::GetLastSocketError();
            drained = true;
            break;
        }
        receiveBuffer_[static_cast<size_t>(got)] = 0;
        if (negotiation_.Active()) {
            if (!Negotiate(receiveBuffer_.data(), got)) {
                return;
            }
        } else {
            OnData(receiveBuffer_.data(), got);
        }
        if (alive.expired() || GetSocketGeneration() != generation) {
            return;  // the owner closed the socket (perhaps connecting anew) or went away
        }
    }
    if (!drained || error == WSAEWOULDBLOCK) {
        return;
    }
    SLinkStatus status;
    GetStatus(&status);
    if (status.State != LINKSTATE_CONNECTED) {
        return;  // the kit's close event follows and reports it
    }
    // The peer's orderly close (a read of 0 bytes) or a failing read.
    CloseQuietly();
    OnLinkEvent(LINKEV_RECV_FAILED, error);
    if (!alive.expired()) {
        OnClosed(error);
    }
}

void CAsynTcpSocks::OnClose(int errorCode) {
    CloseQuietly();
    OnClosed(errorCode);
}
