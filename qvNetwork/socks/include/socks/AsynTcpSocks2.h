// The SOCKS5 control connection of a UDP relay: connects to the proxy of the module's settings,
// negotiates, asks for UDP ASSOCIATE and tells its listeners (ISocksNotify) where the relay is.
// The relay lives as long as this connection.
//
// Listeners hear: OnSocksStage(0, 0) when connecting starts; OnRelayReady(address, port) once the
// relay stands (a relay the proxy names as 0.0.0.0 is the proxy's own address); on failures
// OnControlEvent(ELinkEvent, code) and OnControlClosed(), or OnControlClosed() and
// OnSocksStage(stage, code) when the proxy refused a stage; OnControlClosed() when the proxy
// closes the connection.
//
// Main thread only. A listener may close this connection from inside a notification.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/AsyncSocketEx.h"
#include "platform/HostLookup.h"
#include "socks/ISocksNotify.h"
#include "socks/SocksProtocol.h"
#include "socks/SocksProxy.h"

class CAsynTcpSocks2 : public CAsyncSocketEx {
public:
    CAsynTcpSocks2();
    ~CAsynTcpSocks2() override;

    void AddNotify(ISocksNotify* listener);
    void RemoveNotify(ISocksNotify* listener);
    // The listener set becomes this one listener alone.
    void SetNotify(ISocksNotify* listener);

    // Closes what was open, then connects to the proxy to ask for a relay of datagrams sent from
    // localPort (0: any port of this host). 1 when the attempt started; 0 when not (the
    // listeners heard OnControlEvent with the reason).
    int Connect(int localPort);
    // Closes without a notification. Always 1.
    int Close();

    int GetStage() const { return negotiation_.Stage(); }
    const SSocksProxy& GetProxy() const { return proxy_; }

protected:
    void OnConnect(int errorCode) override;
    void OnReceive(int errorCode) override;
    void OnClose(int errorCode) override;

private:
    void Notify(const std::function<void(ISocksNotify*)>& call);
    void CloseQuietly();
    // The relay address of the granted request, resolved when the proxy gave a name.
    void UseRelay(const socks::SSocksAddress& relay);
    void RelayReady(uint32_t address, uint16_t port);
    void FailStage(int stage, int code);
    void FailLink(int event, int error);

    std::vector<ISocksNotify*> listeners_;
    int announcedPort_ = 0;
    SSocksProxy proxy_;
    socks::CSocksNegotiation negotiation_;
    platform::HostLookupId relayLookup_ = 0;
};
