#include "socks/AsynTcpSocks2.h"

#include <arpa/inet.h>

#include <algorithm>
#include <memory>

#include "SocketSetup.h"
#include "platform/SocketError.h"
#include "qvEngine/LinkStatus.h"

namespace {

constexpr int kReadSize = 1024;
using socks::kMaxReadsPerEvent;

}  // namespace

CAsynTcpSocks2::CAsynTcpSocks2() = default;

CAsynTcpSocks2::~CAsynTcpSocks2() {
    CloseQuietly();
}

void CAsynTcpSocks2::AddNotify(ISocksNotify* listener) {
    if (listener != nullptr &&
        std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
        listeners_.push_back(listener);
    }
}

void CAsynTcpSocks2::RemoveNotify(ISocksNotify* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void CAsynTcpSocks2::SetNotify(ISocksNotify* listener) {
    listeners_.clear();
    AddNotify(listener);
}

void CAsynTcpSocks2::Notify(const std::function<void(ISocksNotify*)>& call) {
    const std::weak_ptr<void> alive = LifeToken();
    const std::vector<ISocksNotify*> snapshot = listeners_;
    for (ISocksNotify* listener : snapshot) {
        if (alive.expired()) {
            return;
        }
        // A listener removed by an earlier one is no longer told.
        if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) {
            call(listener);
        }
    }
}

void CAsynTcpSocks2::CloseQuietly() {
    if (relayLookup_ != 0) {
        platform::CancelHostLookup(relayLookup_);
        relayLookup_ = 0;
    }
    CAsyncSocketEx::Close();
    negotiation_.Reset();
}

int CAsynTcpSocks2::Connect(int localPort) {
    announcedPort_ = localPort;
    CloseQuietly();
    if (localPort < 0 || localPort > 65535) {
        Notify([](ISocksNotify* l) { l->OnControlEvent(LINKEV_CONNECT_FAILED, WSAEINVAL); });
        return 0;
    }
    if (!Create(SOCK_STREAM, FD_READ | FD_CONNECT | FD_CLOSE)) {
        const int error = platform::GetLastSocketError();
        Notify([error](ISocksNotify* l) { l->OnControlEvent(LINKEV_SOCKET_FAILED, error); });
        return 0;
    }
    socks::ApplyLinkOptions(*this);
    proxy_ = GetSocksProxy();
    const std::weak_ptr<void> alive = LifeToken();
    const uint64_t generation = GetSocketGeneration();
    Notify([](ISocksNotify* l) { l->OnSocksStage(socks::SOCKS_STAGE_NONE, 0); });
    if (alive.expired() || GetSocketGeneration() != generation) {
        return 0;  // a listener closed the connection meanwhile
    }
    if (CAsyncSocketEx::Connect(proxy_.Host.c_str(), static_cast<unsigned>(proxy_.Port))) {
        return 1;
    }
    const int error = platform::GetLastSocketError();
    if (error == WSAEWOULDBLOCK) {
        return 1;
    }
    CloseQuietly();
    Notify([error](ISocksNotify* l) { l->OnControlEvent(LINKEV_CONNECT_FAILED, error); });
    return 0;
}

int CAsynTcpSocks2::Close() {
    if (GetSocketHandle() != INVALID_SOCKET) {
        AsyncSelect(0);
        ShutDown(SHUT_RDWR);
    }
    CloseQuietly();
    return 1;
}

void CAsynTcpSocks2::FailLink(int event, int error) {
    CloseQuietly();
    const std::weak_ptr<void> alive = LifeToken();
    Notify([](ISocksNotify* l) { l->OnControlClosed(); });
    if (!alive.expired()) {
        Notify([event, error](ISocksNotify* l) { l->OnControlEvent(event, error); });
    }
}

void CAsynTcpSocks2::FailStage(int stage, int code) {
    CloseQuietly();
    const std::weak_ptr<void> alive = LifeToken();
    Notify([](ISocksNotify* l) { l->OnControlClosed(); });
    if (!alive.expired()) {
        Notify([stage, code](ISocksNotify* l) { l->OnSocksStage(stage, code); });
    }
}

void CAsynTcpSocks2::OnConnect(int errorCode) {
    if (errorCode != 0) {
        // The listeners hear of the failed attempt and, as the TCP socket's owners do, that the
        // connection is gone: a UDP link waiting for its relay would otherwise wait forever.
        CloseQuietly();
        const std::weak_ptr<void> alive = LifeToken();
        Notify(
            [errorCode](ISocksNotify* l) { l->OnControlEvent(LINKEV_CONNECT_FAILED, errorCode); });
        if (!alive.expired()) {
            Notify([](ISocksNotify* l) { l->OnControlClosed(); });
        }
        return;
    }
    const std::string greeting = negotiation_.Start(
        proxy_.User, proxy_.Password,
        socks::BuildAssociateRequest(htons(static_cast<uint16_t>(announcedPort_))));
    if (Send(greeting.data(), static_cast<int>(greeting.size())) !=
        static_cast<int>(greeting.size())) {
        FailLink(LINKEV_SEND_FAILED, platform::GetLastSocketError());
    }
}

void CAsynTcpSocks2::OnReceive(int errorCode) {
    if (errorCode != 0) {
        return;
    }
    char buffer[kReadSize];
    for (int reads = 0; reads < kMaxReadsPerEvent; ++reads) {
        const int got = Receive(buffer, kReadSize);
        if (got == 0) {
            return;  // the peer closed: its close event follows
        }
        if (got < 0) {
            const int error = platform::GetLastSocketError();
            if (error != WSAEWOULDBLOCK) {
                FailLink(LINKEV_RECV_FAILED, error);
            }
            return;
        }
        if (!negotiation_.Active()) {
            continue;  // nothing is expected outside a negotiation
        }
        negotiation_.Feed(buffer, static_cast<size_t>(got));
        for (bool more = true; more;) {
            socks::CSocksNegotiation::SStep step = negotiation_.Next();
            switch (step.Kind) {
                case socks::CSocksNegotiation::SStep::NeedMore:
                    more = false;
                    break;
                case socks::CSocksNegotiation::SStep::Send:
                    if (Send(step.Bytes.data(), static_cast<int>(step.Bytes.size())) !=
                        static_cast<int>(step.Bytes.size())) {
                        FailLink(LINKEV_SEND_FAILED, platform::GetLastSocketError());
                        return;
                    }
                    break;
                case socks::CSocksNegotiation::SStep::Failed:
                    FailStage(step.Stage, step.Code);
                    return;
                case socks::CSocksNegotiation::SStep::Done:
                    UseRelay(negotiation_.Bound());
                    return;
            }
        }
    }
}

void CAsynTcpSocks2::UseRelay(const socks::SSocksAddress& relay) {
    uint32_t address = 0;
    if (socks::AddressAsIPv4(relay, &address)) {
        RelayReady(address, relay.Port);
        return;
    }
    if (relay.Type != socks::kAddressName) {
        // An IPv6 relay cannot take this host's IPv4 datagrams.
        FailStage(socks::SOCKS_STAGE_REQUEST, socks::kReplyAddressTypeNotSupported);
        return;
    }
    const uint16_t port = relay.Port;
    relayLookup_ = platform::StartHostLookup(
        relay.Name,
        [this, port](platform::HostLookupId, const platform::SHostLookupResult& result) {
            relayLookup_ = 0;
            if (result.Error != 0) {
                FailStage(socks::SOCKS_STAGE_REQUEST, socks::kReplyHostUnreachable);
            } else {
                RelayReady(result.Addresses.front(), port);
            }
        });
    if (relayLookup_ == 0) {
        FailStage(socks::SOCKS_STAGE_REQUEST, socks::kReplyHostUnreachable);
    }
}

void CAsynTcpSocks2::RelayReady(uint32_t address, uint16_t port) {
    if (address == 0) {
        // "Any address" names the proxy itself: the relay is where this connection went.
        sockaddr_in proxy{};
        if (!GetPeerName(&proxy)) {
            FailLink(LINKEV_RECV_FAILED, platform::GetLastSocketError());
            return;
        }
        address = proxy.sin_addr.s_addr;
    }
    const int relayAddress = static_cast<int>(address);
    const int relayPort = static_cast<int>(port);
    Notify(
        [relayAddress, relayPort](ISocksNotify* l) { l->OnRelayReady(relayAddress, relayPort); });
}

void CAsynTcpSocks2::OnClose(int) {
    CloseQuietly();
    Notify([](ISocksNotify* l) { l->OnControlClosed(); });
}
