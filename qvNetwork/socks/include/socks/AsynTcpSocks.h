// A TCP socket of the network module that connects directly or through the SOCKS5 proxy of the
// module's settings (socks/SocksProxy.h) and tells its owner what happens through hooks. The
// framed server links, the real-time TCP link and the public-IP socket derive from it and fill
// the hooks; here they do nothing.
//
// A connection, as the owner hears it:
//   Connect(host, port) -> 1
//     direct:        OnLinkEvent(LINKEV_CONNECTING, 0) ... OnConnected()
//     through proxy: OnSocksEvent(0, 0) ... greeting, authentication, CONNECT ... OnConnected()
//   then OnData(chunk) for every chunk received (bytes the proxy sent right behind its reply
//   first), until one of:
//     the peer closed:        OnLinkEvent(LINKEV_RECV_FAILED, 0), OnClosed(0)
//     a failing read:         OnLinkEvent(LINKEV_RECV_FAILED, code), OnClosed(code)
//     a close event:          OnClosed(code)  (10054 for a reset)
//   Failures on the way: OnLinkEvent(LINKEV_CONNECT_FAILED, code) then OnClosed(code) (10061
//   refused, 10060 timed out, 11001 unknown host ...); a proxy refusal at a stage:
//   OnSocksEvent(stage, code) then OnClosed(0); a failing negotiation send:
//   OnLinkEvent(LINKEV_SEND_FAILED, code) then OnClosed(code).
// Connect returns 0 when no attempt started: OnLinkEvent(LINKEV_SOCKET_FAILED or
// LINKEV_CONNECT_FAILED, code) tells why, except for a proxy target that cannot be resolved here,
// which is told by OnLookupFailed(code) alone (no link event). The socket itself never retries, and
// Close() closes without any hook.
//
// Sending is the kit's Send(); a WSAEWOULDBLOCK result is followed by OnSend(0) (the kit's
// send-ready handler) once the socket can take bytes, when FD_WRITE is selected.
//
// Main thread only. A hook may close the socket, connect it again or delete it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/AsyncSocketEx.h"
#include "qvEngine/LinkStatus.h"
#include "socks/SocksProtocol.h"
#include "socks/SocksProxy.h"

class CAsynTcpSocks : public CAsyncSocketEx {
public:
    CAsynTcpSocks();
    ~CAsynTcpSocks() override;

    // Closes what was open (without a hook), then connects to host:port. 1 when the attempt
    // started, 0 when not (see above).
    virtual int Connect(const std::string& host, int port);
    // Stops the socket's events, shuts it down both ways and closes it; no hook. Always 1.
    virtual int Close();
    // The link's status. Owners keep their own; here: connected from OnConnected until the
    // socket closes, connecting while a socket exists before that, else closed.
    virtual void GetStatus(SLinkStatus* status);

    // Hooks, called in the order described above.
    virtual void OpenBuffers();
    virtual void FreeBuffers();
    virtual void OnData(const char* data, int length);
    virtual void OnConnected();
    virtual void OnClosed(int error);
    virtual void OnSocksEvent(int stage, int code);
    virtual void OnLinkEvent(int event, int error);
    // Through the proxy: the target's name could not be resolved here (a look-up's socket code,
    // 11001 for an unknown host); Connect returns 0 right after.
    virtual void OnLookupFailed(int error);

    const std::string& GetHost() const { return host_; }
    int GetPort() const { return port_; }
    bool IsProxyMode() const { return proxyMode_; }
    // The proxy settings copied at the last Connect through the proxy.
    const SSocksProxy& GetProxy() const { return proxy_; }
    // The negotiation stage whose reply is awaited (socks::ESocksStage); 0 outside a negotiation.
    int GetStage() const { return negotiation_.Stage(); }

protected:
    void OnConnect(int errorCode) override;
    void OnReceive(int errorCode) override;
    void OnClose(int errorCode) override;

private:
    void CloseQuietly();
    // False when the negotiation ended the connection (or a hook deleted this object).
    bool Negotiate(const char* data, int length);
    bool SendNegotiation(const std::string& message);

    std::string host_;
    int port_ = 0;
    std::vector<char> receiveBuffer_;
    bool proxyMode_ = false;
    SSocksProxy proxy_;
    uint32_t targetAddress_ = 0;  // network order
    uint16_t targetPort_ = 0;     // network order
    socks::CSocksNegotiation negotiation_;
    bool connected_ = false;
    uint32_t createdTick_ = 0;
};
