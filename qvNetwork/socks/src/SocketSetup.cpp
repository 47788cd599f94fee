#include "SocketSetup.h"

#include <netinet/in.h>
#include <netinet/tcp.h>

#include <algorithm>

#include "platform/AsyncSocketEx.h"

namespace socks {
namespace {

// Long enough for a slow mobile link, short enough that a dead link is noticed (and the trade
// link re-authenticates) within a minute instead of after the kernel's quarter of an hour.
constexpr unsigned kUserTimeoutMs = 30000;
constexpr int kMinReceiveBuffer = 1024;
constexpr int kMaxReceiveBuffer = 32768;

}  // namespace

void ApplyLinkOptions(CAsyncSocketEx& socket) {
    const int on = 1;
    socket.SetSockOpt(IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    const unsigned timeout = kUserTimeoutMs;
    socket.SetSockOpt(IPPROTO_TCP, TCP_USER_TIMEOUT, &timeout, sizeof(timeout));
}

size_t ReceiveBufferSize(const CAsyncSocketEx& socket) {
    int size = 0;
    socklen_t length = sizeof(size);
    if (!socket.GetSockOpt(SOL_SOCKET, SO_RCVBUF, &size, &length)) {
        size = kMinReceiveBuffer;
    }
    return static_cast<size_t>(std::clamp(size, kMinReceiveBuffer, kMaxReceiveBuffer));
}

}  // namespace socks
