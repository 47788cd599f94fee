// CAsynUDP: the real-time market link over UDP datagrams, directly or through the UDP relay of
// the SOCKS5 proxy.
//
// Requests queue and go out one at a time (realtime/RealMarketWire.h); each sending takes the
// next number of the module's sequence counter and waits for the server's acknowledgement of
// that number: 3000, then 4500, then 6750 ms (settable). A request left unacknowledged after its
// third sending ends the link. Every acknowledgement received is answered with one of this side.
// The log-in ("UDP_CONNECT") is queued first; once acknowledged the link is connected and a
// "PING" is queued every keep-alive period. Quote datagrams go to the market node's quote entry.
// A SUB or UNSUB with more codes than fit one datagram goes out as several requests. Datagrams
// from anyone but the server are dropped by the socket.
//
// The link never reconnects: when it gives up it posts LINK_RESTART (once per connection).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "qvEngine/MessageMgr.h"
#include "qvEngine/market/MarketInfo.h"
#include "realtime/RealMarketQueue.h"
#include "realtime/RealMarketReports.h"
#include "socks/AsynUdpSocks.h"

class CAsynUDP : public CAsynUdpSocks, public qvEngine::TimerObserver {
public:
    explicit CAsynUDP(qvNetwork& node, qvNet::SRealMarketTiming timing = {});
    ~CAsynUDP() override;

    void DoCommand(SRealMarketCmd* cmd);
    void GetStatus(SLinkStatus* out) const;

    // Inspection for tests.
    const qvNet::CRealMarketQueue& Queue() const { return queue_; }
    const DecoderState& Bases() const { return bases_; }

protected:
    void OpenBuffers() override;
    void FreeBuffers() override;
    void OnData(const char* data, int length) override;
    void OnConnected() override;
    void OnClosed() override;
    void OnSocksEvent(int stage, int code) override;
    void OnLinkEvent(int event, int error) override;
    void OnTimer(unsigned timerId) override;

private:
    void Queue(int code, const RealMarketCodes& items = {});
    void SendHead();
    void TakeAck(uint32_t seq);
    void AckTimedOut();
    void GiveUp();
    void StopTimer(unsigned* timer);

    qvNet::CRealMarketReports reports_;
    qvNet::SRealMarketTiming timing_;

    int state_ = LINKSTATE_CLOSED;
    unsigned tick_;
    int latencyMs_ = -1;

    DecoderState bases_;
    uint32_t lastSentSeq_ = 0;
    bool gaveUp_ = false;  // this connection ended; nothing more goes out
    qvNet::CRealMarketQueue queue_;
    unsigned heartbeatTimer_ = 0;
    unsigned ackTimer_ = 0;
};

namespace qvNet {
// The module's UDP sequence counter: the next number (the first is 1). Main thread.
uint32_t NextRealMarketSeq();
}  // namespace qvNet
