// The SOCKS5 proxy that every socket of the module uses when it connects (the settings of the
// log-in dialog, kept by the network node).
#pragma once

#include <string>

namespace qvNet {

struct SProxySettings {
    std::string Host;
    int Port = 0;
    std::string User;
    std::string Password;
    int Enabled = 0;  // 1: connect through the proxy
};

}  // namespace qvNet
