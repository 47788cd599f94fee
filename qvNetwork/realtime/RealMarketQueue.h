// The request queue of a real-time market link: requests go out one at a time, the next only once
// the server has answered (TCP) or acknowledged (UDP) the one at the head.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "qvEngine/RealMarketCmd.h"

namespace qvNet {

enum ERequestBlocked : int {
    kMaySend = 0,
    kAwaitingAnswer = 1,  // sent; waits for its answer or acknowledgement
    kSocketNotReady = 2,  // queued before the socket was ready
};

struct SRealMarketRequest {
    int Code = 0;           // wire code
    RealMarketCodes Items;  // SUB and UNSUB only
    std::string Seq;        // TCP: identifier text of its sending
    uint32_t UdpSeq = 0;    // UDP: sequence number of its last sending
    int Blocked = kMaySend;
    int Resends = 0;    // UDP: sendings so far
    int TimeoutMs = 0;  // UDP: acknowledgement wait of its next sending
};

using RealMarketQueue = std::deque<SRealMarketRequest>;

// Timing of the links: the keep-alive period after the log-in and the first acknowledgement wait
// of a UDP request (it grows by half with each sending). Tests shorten both.
struct SRealMarketTiming {
    unsigned KeepAliveMs = 50000;
    int AckTimeoutMs = 3000;
};

}  // namespace qvNet
