// The request queue of a real-time market link: requests go out one at a time, the next only once
// the server has answered (TCP) or acknowledged (UDP) the one at the head.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "qvEngine/RealMarketCmd.h"
#include "qvEngine/market/MarketInfo.h"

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

// The requests of a link in order. Those queued before the socket is ready wait for Ready(); the
// head, once sent, waits for its answer or acknowledgement before the next may go.
class CRealMarketQueue {
public:
    // Queues a request, free to go only once the socket is ready.
    void Push(SRealMarketRequest request) {
        request.Blocked = newBlocked_;
        requests_.push_back(std::move(request));
    }
    void Clear() { requests_.clear(); }
    // The socket is ready: every request may go, and so may those queued later.
    void Ready() {
        newBlocked_ = kMaySend;
        for (SRealMarketRequest& request : requests_) {
            request.Blocked = kMaySend;
        }
    }
    // A new socket: requests queued from now on wait for Ready().
    void NotReady() { newBlocked_ = kSocketNotReady; }

    // The head, or null when nothing is queued.
    SRealMarketRequest* Head() { return requests_.empty() ? nullptr : &requests_.front(); }
    // Takes out the head when it was sent and isAnswered(head) holds.
    template <typename Match>
    std::optional<SRealMarketRequest> TakeAnswered(const Match& isAnswered) {
        if (requests_.empty() || requests_.front().Blocked != kAwaitingAnswer ||
            !isAnswered(requests_.front())) {
            return std::nullopt;
        }
        SRealMarketRequest head = std::move(requests_.front());
        requests_.pop_front();
        return head;
    }

    bool Empty() const { return requests_.empty(); }
    size_t Size() const { return requests_.size(); }

private:
    std::deque<SRealMarketRequest> requests_;
    int newBlocked_ = kSocketNotReady;
};

// An unsubscription was answered: the tick bases of its codes go, every one when it named none.
inline void ForgetBases(const SRealMarketRequest& unsubscribed, DecoderState& bases) {
    if (unsubscribed.Items.empty()) {
        bases.clear();
        return;
    }
    for (const std::string& code : unsubscribed.Items) {
        bases.erase(code);
    }
}

// Timing of the links: the keep-alive period after the log-in and the first acknowledgement wait
// of a UDP request (it grows by half with each sending). Tests shorten both.
struct SRealMarketTiming {
    unsigned KeepAliveMs = 50000;
    int AckTimeoutMs = 3000;
};

}  // namespace qvNet
