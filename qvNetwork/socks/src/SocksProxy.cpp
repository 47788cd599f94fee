#include "socks/SocksProxy.h"

namespace {

SSocksProxy& Settings() {
    static SSocksProxy* const settings = new SSocksProxy;  // read by sockets until the process ends
    return *settings;
}

}  // namespace

void SetSocksProxy(const SSocksProxy& proxy) {
    Settings() = proxy;
}

const SSocksProxy& GetSocksProxy() {
    return Settings();
}

bool IsSocksProxyOn() {
    return Settings().Enabled && !Settings().Host.empty();
}
