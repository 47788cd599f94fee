// CAsynTCP: the real-time market link over TCP, on the module's SOCKS-capable TCP socket.
//
// Requests queue and go out one at a time as broker frames (realtime/RealMarketWire.h); the head
// waits for the answer that carries its identifier, and only then does the next one go. The
// log-in ("TCP_CONNECT") is queued first; once the server accepts it the link is connected and a
// "PING" is queued every keep-alive period. Every frame of type 103 is handed, as it came, to the
// market node's quote entry with the link's tick bases.
//
// The link never reconnects: when it gives up (closed socket, failed send, refused log-in, a
// request left unanswered for two keep-alive periods, a server silent that long) it posts
// LINK_RESTART, once per connection, and its owner makes a new link.
// Bytes the socket cannot take at once wait for it; nothing is lost or fails for that.
//
// Main thread only. A hook may delete the link's owner only through the message loop.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "link/FrameSplitter.h"
#include "link/PayloadDecoder.h"
#include "link/SendQueue.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/market/MarketInfo.h"
#include "qvEngine/nodes/qvMarket.h"
#include "realtime/RealMarketQueue.h"
#include "realtime/RealMarketReports.h"
#include "realtime/RealMarketWire.h"
#include "socks/AsynTcpSocks.h"

class CAsynTCP : public CAsynTcpSocks, public qvEngine::TimerObserver {
public:
    CAsynTCP(qvNetwork& node,
             std::shared_ptr<const qvNet::CRc4Key> key,
             qvNet::SRealMarketTiming timing = {});
    ~CAsynTCP() override;

    // The commands of the network node (ERealMarketCmd); RM_SUB also removes from cmd the codes
    // that are subscribed already.
    void DoCommand(SRealMarketCmd* cmd);
    void GetStatus(SLinkStatus* out) override;

    // Inspection for tests.
    const qvNet::CRealMarketQueue& Queue() const { return queue_; }
    const DecoderState& Bases() const { return bases_; }
    bool IsSubscribed(const std::string& code) const;
    // Bytes of requests the socket has not taken yet.
    size_t UnsentBytes() const { return sendQueue_.PendingSize(); }

protected:
    void OpenBuffers() override;
    void FreeBuffers() override;
    void OnData(const char* data, int length) override;
    void OnConnected() override;
    void OnClosed(int error) override;
    void OnSocksEvent(int stage, int code) override;
    void OnLinkEvent(int event, int error) override;
    void OnSend(int errorCode) override;
    void OnTimer(unsigned timerId) override;

private:
    void Queue(int code, RealMarketCodes items = {});
    void SendHead();
    // Writes what the send queue holds; false when the socket failed (not when it is full).
    bool Flush(int* error);
    // A send failed: the link closes and gives up.
    void SendFailed(int error);
    // One whole frame; false when the link dropped what it held meanwhile (or went away).
    bool HandleFrame(const SNetFrameHeader& header, const char* payload);
    void TakeAnswer(int msgType, const qvNet::STcpAnswer& answer, qvNet::SRealMarketRequest head);
    void LoggedIn();
    void GiveUp();
    void StopTimers();
    void DropReceived(size_t capacity);
    void CheckSilence();

    qvNet::CRealMarketReports reports_;
    std::shared_ptr<const qvNet::CRc4Key> key_;
    qvNet::SRealMarketTiming timing_;

    int state_ = LINKSTATE_CLOSED;
    unsigned tick_;
    int latencyMs_ = -1;

    qvNet::CFrameSplitter splitter_;
    qvNet::CPayloadDecoder decoder_;
    qvNet::CSendQueue sendQueue_;
    uint64_t receiveGeneration_ = 0;
    DecoderState bases_;
    std::map<std::string, int> subscribed_;
    std::string pendingSeq_;
    qvNet::CRealMarketQueue queue_;
    unsigned pingTimer_ = 0;
    unsigned silenceTimer_ = 0;
    unsigned lastHeard_ = 0;      // tick of the last bytes received
    unsigned headSentTick_ = 0;   // tick at which the request at the head went out
    bool gaveUp_ = false;         // this connection ended; nothing more goes out
    qvMarket* market_ = nullptr;  // the market node while a chunk is handled
};
