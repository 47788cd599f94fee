#include "socks/AsynUdpSocks.h"

#include <arpa/inet.h>

#include <cstring>
#include <memory>
#include <string>

#include "SocketSetup.h"
#include "platform/HostLookup.h"
#include "platform/SocketError.h"
#include "qvEngine/LinkStatus.h"
#include "qvEngine/Log.h"
#include "socks/SocksProtocol.h"
#include "socks/SocksProxy.h"

CAsynUdpSocks::CAsynUdpSocks() = default;

CAsynUdpSocks::~CAsynUdpSocks() {
    control_.SetNotify(nullptr);
}

void CAsynUdpSocks::OpenBuffers() {}
void CAsynUdpSocks::FreeBuffers() {}
void CAsynUdpSocks::OnData(const char*, int) {}
void CAsynUdpSocks::OnConnected() {}
void CAsynUdpSocks::OnClosed() {}
void CAsynUdpSocks::OnSocksEvent(int, int) {}
void CAsynUdpSocks::OnLinkEvent(int, int) {}

void CAsynUdpSocks::CloseBoth() {
    CAsyncSocketEx::Close();
    control_.Close();
    ready_ = false;
}

int CAsynUdpSocks::Connect(const std::string& host, int port) {
    host_ = host;
    port_ = port;
    proxyMode_ = false;
    relayAddress_ = 0;
    relayPort_ = 0;
    dropped_ = 0;
    CloseBoth();
    FreeBuffers();
    OpenBuffers();
    control_.SetNotify(this);

    proxyMode_ = IsSocksProxyOn();
    const std::weak_ptr<void> alive = LifeToken();
    OnLinkEvent(LINKEV_CONNECTING, 0);
    if (alive.expired()) {
        return 0;
    }
    // Datagrams go to the address as written: a name would need a look-up no caller expects.
    if (!platform::ParseDottedIPv4(host, &targetAddress_) || port <= 0 || port > 65535) {
        OnLinkEvent(LINKEV_CONNECT_FAILED, WSAEINVAL);
        return 0;
    }
    targetPort_ = htons(static_cast<uint16_t>(port));
    if (!Create(SOCK_DGRAM, FD_READ | FD_CLOSE)) {
        OnLinkEvent(LINKEV_SOCKET_FAILED, platform::GetLastSocketError());
        return 0;
    }
    receiveBuffer_.assign(socks::ReceiveBufferSize(*this) + 1, 0);
    if (proxyMode_) {
        return control_.Connect(0);
    }
    ready_ = true;
    OnConnected();
    return 1;
}

int CAsynUdpSocks::Close() {
    CloseBoth();
    return 1;
}

int CAsynUdpSocks::SendDatagram(const char* data, int length) {
    if (GetSocketHandle() == INVALID_SOCKET || !ready_) {
        platform::SetLastSocketError(WSAENOTCONN);
        return 0;
    }
    if (length < 0 || (data == nullptr && length > 0)) {
        platform::SetLastSocketError(WSAEINVAL);
        return 0;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    int sent = 0;
    if (proxyMode_) {
        // The relay header goes in front of the payload, in a buffer as large as both need.
        sendBuffer_.resize(socks::kUdpHeaderBytes + static_cast<size_t>(length));
        socks::WriteUdpRelayHeader(targetAddress_, targetPort_,
                                   reinterpret_cast<uint8_t*>(sendBuffer_.data()));
        if (length > 0) {
            std::memcpy(sendBuffer_.data() + socks::kUdpHeaderBytes, data,
                        static_cast<size_t>(length));
        }
        to.sin_addr.s_addr = relayAddress_;
        to.sin_port = relayPort_;
        sent = SendTo(sendBuffer_.data(), static_cast<int>(sendBuffer_.size()), to);
    } else {
        to.sin_addr.s_addr = targetAddress_;
        to.sin_port = targetPort_;
        sent = SendTo(data, length, to);
    }
    if (sent >= 0) {
        return 1;
    }
    const int error = platform::GetLastSocketError();
    CloseBoth();
    const std::weak_ptr<void> alive = LifeToken();
    OnLinkEvent(LINKEV_SEND_FAILED, error);
    if (!alive.expired()) {
        OnClosed();
    }
    return 0;
}

const char* CAsynUdpSocks::PayloadFromServer(const sockaddr_in& source,
                                             const char* data,
                                             int length,
                                             int* payloadLength,
                                             const char** reason) const {
    if (!ready_) {
        *reason = "link not ready";
        return nullptr;
    }
    if (!proxyMode_) {
        if (source.sin_addr.s_addr != targetAddress_ || source.sin_port != targetPort_) {
            *reason = "not the server";
            return nullptr;
        }
        *payloadLength = length;
        return data;
    }
    if (source.sin_addr.s_addr != relayAddress_ || source.sin_port != relayPort_) {
        *reason = "not the relay";
        return nullptr;
    }
    socks::SUdpRelayHeader header;
    if (!socks::ParseUdpRelayHeader(reinterpret_cast<const uint8_t*>(data),
                                    static_cast<size_t>(length), &header)) {
        *reason = "no relay header";
        return nullptr;
    }
    uint32_t sender = 0;
    if (!socks::AddressAsIPv4(header.Source, &sender) || sender != targetAddress_ ||
        header.Source.Port != targetPort_) {
        *reason = "relayed from another source";
        return nullptr;
    }
    if (header.Fragment != 0) {
        *reason = "a fragment";
        return nullptr;
    }
    *payloadLength = length - static_cast<int>(header.Length);
    return data + header.Length;
}

void CAsynUdpSocks::Drop(const sockaddr_in& source, const char* reason) {
    ++dropped_;
    // Limited by kind: a stranger sending many datagrams cannot fill the log, and later drops of
    // the link are still seen.
    char address[INET_ADDRSTRLEN] = "?";
    inet_ntop(AF_INET, &source.sin_addr, address, sizeof(address));
    qvEngine::CLog::instance()->ReportRepeated(
        "[Network] [UDP datagram dropped]", std::string("[Network] [UDP datagram from ") + address +
                                                ":" + std::to_string(ntohs(source.sin_port)) +
                                                " dropped: " + reason + "]");
}

void CAsynUdpSocks::OnReceive(int errorCode) {
    if (errorCode != 0 || receiveBuffer_.empty()) {
        return;
    }
    sockaddr_in source{};
    const int capacity = static_cast<int>(receiveBuffer_.size()) - 1;
    const int got = ReceiveFrom(receiveBuffer_.data(), capacity, &source);
    if (got < 0) {
        const int error = platform::GetLastSocketError();
        if (error == WSAEWOULDBLOCK) {
            return;
        }
        if (error == WSAEMSGSIZE) {
            Drop(source, "longer than the receive buffer");
            return;
        }
        CloseBoth();
        const std::weak_ptr<void> alive = LifeToken();
        OnLinkEvent(LINKEV_RECV_FAILED, error);
        if (!alive.expired()) {
            OnClosed();
        }
        return;
    }
    receiveBuffer_[static_cast<size_t>(got)] = 0;
    int payloadLength = 0;
    const char* reason = "";
    const char* payload =
        PayloadFromServer(source, receiveBuffer_.data(), got, &payloadLength, &reason);
    if (payload == nullptr) {
        Drop(source, reason);
        return;
    }
    if (payloadLength >= 1) {
        OnData(payload, payloadLength);
    }
}

void CAsynUdpSocks::OnClose(int) {
    CloseBoth();
    OnClosed();
}

void CAsynUdpSocks::OnRelayReady(int address, int port) {
    relayAddress_ = static_cast<uint32_t>(address);
    relayPort_ = static_cast<uint16_t>(port);
    ready_ = true;
    OnConnected();
}

void CAsynUdpSocks::OnControlClosed() {
    CloseBoth();
    OnClosed();
}

void CAsynUdpSocks::OnControlEvent(int event, int error) {
    OnLinkEvent(event, error);
}

void CAsynUdpSocks::OnSocksStage(int stage, int code) {
    OnSocksEvent(stage, code);
}
