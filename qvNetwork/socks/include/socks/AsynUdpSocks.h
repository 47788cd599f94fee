// A UDP socket of the network module that exchanges datagrams with one server, directly or
// through the UDP relay of the SOCKS5 proxy of the module's settings. The real-time UDP market
// link derives from it and fills the hooks; here they do nothing.
//
// A link, as the owner hears it:
//   Connect(host, port) -> 1; OnLinkEvent(LINKEV_CONNECTING, 0) first
//     direct:        OnConnected() at once, inside Connect
//     through proxy: OnSocksEvent(0, 0), then OnConnected() once the relay stands
//   SendDatagram(data, length) sends one datagram (through the relay with its header)
//   OnData(payload, length) for every datagram of 1 byte or more from the server; through the
//   proxy without the relay header. Other datagrams are dropped: from anyone but the server
//   (directly) or the relay, through the relay when the header names another source or a
//   fragment other than 0, and datagrams longer than the receive buffer.
//   OnClosed() once the link is gone: a failing send or read (after OnLinkEvent(
//   LINKEV_SEND_FAILED or LINKEV_RECV_FAILED, code)), the proxy's refusal at a stage (then
//   OnSocksEvent(stage, code)), or the proxy's control connection closing or failing (with
//   OnLinkEvent(event, code)).
// Connect returns 0 when nothing started: the host is no dotted IPv4 address or the port is out
// of range (OnLinkEvent(LINKEV_CONNECT_FAILED, WSAEINVAL)), the socket could not be made
// (LINKEV_SOCKET_FAILED), or the control connection could not start.
//
// Main thread only. A hook may close the socket, connect it again or delete it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/AsyncSocketEx.h"
#include "socks/AsynTcpSocks2.h"
#include "socks/ISocksNotify.h"

class CAsynUdpSocks : public CAsyncSocketEx, public ISocksNotify {
public:
    CAsynUdpSocks();
    ~CAsynUdpSocks() override;

    // Closes what was open (without a hook), then opens the link to host (a dotted IPv4
    // address) and port. 1 when it started, 0 when not.
    virtual int Connect(const std::string& host, int port);
    // Closes the UDP socket and the control connection without a hook. Always 1.
    virtual int Close();

    // Hooks.
    virtual void OpenBuffers();
    virtual void FreeBuffers();
    virtual void OnData(const char* data, int length);
    virtual void OnConnected();
    virtual void OnClosed();
    virtual void OnSocksEvent(int stage, int code);
    virtual void OnLinkEvent(int event, int error);

    // Sends one datagram to the server. 1 when sent. 0 when not: before the link is ready
    // (WSAENOTCONN in GetLastSocketError(), no hook), or a failing send, which closed the link and
    // was reported through OnLinkEvent(LINKEV_SEND_FAILED, code) and OnClosed().
    int SendDatagram(const char* data, int length);

    const std::string& GetHost() const { return host_; }
    int GetPort() const { return port_; }
    bool IsProxyMode() const { return proxyMode_; }
    // The proxy settings the control connection copied at its last connect.
    const SSocksProxy& GetProxy() const { return control_.GetProxy(); }
    // Datagrams dropped since the last Connect (not from the server, or too long).
    unsigned GetDroppedDatagrams() const { return dropped_; }

    // ISocksNotify: the control connection's news.
    void OnRelayReady(int address, int port) override;
    void OnControlClosed() override;
    void OnControlEvent(int event, int error) override;
    void OnSocksStage(int stage, int code) override;

protected:
    void OnReceive(int errorCode) override;
    void OnClose(int errorCode) override;

private:
    void CloseBoth();
    // The payload of a datagram from source when it comes from the server; null otherwise.
    const char* PayloadFromServer(const sockaddr_in& source,
                                  const char* data,
                                  int length,
                                  int* payloadLength,
                                  const char** reason) const;
    void Drop(const sockaddr_in& source, const char* reason);

    std::string host_;
    int port_ = 0;
    uint32_t targetAddress_ = 0;  // network order
    uint16_t targetPort_ = 0;     // network order
    std::vector<char> receiveBuffer_;
    std::vector<char> sendBuffer_;
    bool proxyMode_ = false;
    bool ready_ = false;  // direct: once connected; through the proxy: once the relay stands
    CAsynTcpSocks2 control_;
    uint32_t relayAddress_ = 0;  // network order
    uint16_t relayPort_ = 0;     // network order
    unsigned dropped_ = 0;
};
