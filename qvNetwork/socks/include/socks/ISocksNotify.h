// What the SOCKS5 control connection of a UDP relay (CAsynTcpSocks2) tells its listeners.
#pragma once

class ISocksNotify {
public:
    virtual ~ISocksNotify();
    // The relay is ready at this IPv4 address and port (both in network order).
    virtual void OnRelayReady(int address, int port) = 0;
    // The control connection closed or failed; the relay is gone with it.
    virtual void OnControlClosed() = 0;
    // A link event (ELinkEvent) of the control connection with its socket error code.
    virtual void OnControlEvent(int event, int error) = 0;
    // A proxy stage (socks::ESocksStage): 0 when connecting to the proxy starts, else the stage
    // the proxy refused, with its reply code.
    virtual void OnSocksStage(int stage, int code) = 0;
};
