// Set-up shared by the module's sockets.
#pragma once

#include <cstddef>

class CAsyncSocketEx;

namespace socks {

// Options of a link to a broker server (or to the proxy in front of it): no Nagle delay, and a
// bound on how long sent data may stay unacknowledged before the connection counts as lost.
void ApplyLinkOptions(CAsyncSocketEx& socket);

// Reads per receive event: a peer that never pauses cannot hold the main loop; the rest comes
// with the next event.
inline constexpr int kMaxReadsPerEvent = 64;

// The receive buffer for one read: the socket's receive-buffer size, within 1024 and 32768.
size_t ReceiveBufferSize(const CAsyncSocketEx& socket);

}  // namespace socks
