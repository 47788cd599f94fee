// The SOCKS5 proxy settings of the network module. The network node keeps them here; every socket
// of the module reads them when it connects, so a change applies to later connections only.
#pragma once

#include <string>

struct SSocksProxy {
    std::string Host;
    int Port = 0;
    std::string User;      // RFC 1929 user name; empty: no authentication offered
    std::string Password;  // never written to a log
    bool Enabled = false;
};

// Main thread only.
void SetSocksProxy(const SSocksProxy& proxy);
const SSocksProxy& GetSocksProxy();
// The sockets go through the proxy: it is enabled and has a host.
bool IsSocksProxyOn();
