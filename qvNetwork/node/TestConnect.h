// A blocking probe: can a direct TCP connection to host:port be opened? Used to check a proxy the
// user typed in before it is taken. It never uses the proxy itself.
#pragma once

#include <string>

namespace qvNet {

// A server that neither accepts nor refuses would otherwise hold the caller for the system's
// connect time-out (minutes).
constexpr int kTestConnectTimeoutMs = 10000;

// Resolves host, opens a TCP socket bound to any local address, connects and closes it. True when
// the connection was made within timeoutMs.
bool TestTcpConnect(const std::string& host, int port, int timeoutMs);

}  // namespace qvNet
