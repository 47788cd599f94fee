// CAsynNet: one framed TCP link to a broker server (authentication, trade, query, market
// authentication, market, market download), directly or through the SOCKS5 proxy of its base.
//
// Sending: each payload becomes one frame (12-byte header, payload RC4-enciphered on the way into
// the send queue when asked) and waits in the queue until the socket takes it; the queue is
// written whenever the socket can take bytes. Receiving: the byte stream is cut back into frames,
// gzip and RC4 are undone, and each payload goes to the data callback followed by one zero byte.
// The link answers nothing itself; it times the trade heartbeat: a frame of FRAME_HEARTBEAT_ACK
// sets the latency since the last FRAME_HEARTBEAT written and goes to the heartbeat callback only.
//
// Failures are results: a payload the link cannot send makes Send return 0, so the caller can
// withdraw its command. A frame over the cap closes the link as a receive failure (code 10040); a
// frame whose gzip data is damaged, or that needs an RC4 key the link lacks, is dropped with a log
// line and the link goes on.
//
// Memory: receive buffers are kept while they stay small, so a run of ordinary frames allocates
// nothing. A large frame is received into one buffer and delivered from it, deciphered in place
// (a gzip frame: inflated into the decoder's buffer, its compressed bytes dropped first), so a
// large answer holds about its own size while the callback reads it. That buffer is kept while
// large frames keep coming and given back once kFramesBeforeRelease small ones have followed. A
// callback that has made its own form of a large payload may give it up at once
// (qvEngine::ReleaseDeliveredPayload).
//
// Everything runs on the main loop's thread. A callback may close, reconnect or delete its link;
// the link then delivers nothing more from the bytes already read.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "link/FrameSplitter.h"
#include "link/PayloadDecoder.h"
#include "link/SendQueue.h"
#include "qvEngine/LinkStatus.h"
#include "qvEngine/session/CommandTypes.h"
#include "socks/AsynTcpSocks.h"

class CAsynNet : public CAsynTcpSocks {
public:
    using DataHandler = std::function<unsigned(QVBuffer)>;
    using NetClosedCallback = std::function<void(int error)>;
    using NetNotifyCallback = std::function<void()>;
    using NetEventCallback = std::function<void(int event, int error)>;
    using NetProxyCallback = std::function<void(int stage, int code)>;
    using NetLookupCallback = std::function<void(int error)>;

    // key: the module's RC4 key, shared by its links (null: RC4 frames can be neither sent nor
    // read).
    explicit CAsynNet(std::shared_ptr<const qvNet::CRc4Key> key = nullptr);
    ~CAsynNet() override;

    void SetRc4Key(std::shared_ptr<const qvNet::CRc4Key> key);

    // Each callback is empty until set.
    void SetDataCallback(DataHandler callback) { onData_ = std::move(callback); }
    void SetClosedCallback(NetClosedCallback callback) { onClosed_ = std::move(callback); }
    void SetConnectedCallback(NetNotifyCallback callback) { onConnected_ = std::move(callback); }
    void SetHeartbeatAnswerCallback(NetNotifyCallback callback) {
        onHeartbeatAnswer_ = std::move(callback);
    }
    void SetEventCallback(NetEventCallback callback) { onEvent_ = std::move(callback); }
    // Through the proxy: stage 0 as the connection goes to the proxy, then a refused stage (1
    // greeting, 2 authentication, 3 CONNECT) with the proxy's answer (0: none), which the closed
    // callback follows with 0.
    void SetProxyCallback(NetProxyCallback callback) { onProxy_ = std::move(callback); }
    // Through the proxy: the target's name could not be resolved here; Connect returns 0.
    void SetLookupFailedCallback(NetLookupCallback callback) {
        onLookupFailed_ = std::move(callback);
    }

    // Starts connecting: 1 with the state LINKSTATE_CONNECTING, 0 (state closed) when the
    // attempt could not start. Frames still queued from an earlier connection are dropped: the
    // rest of a half-written frame must never open a new stream.
    int Connect(const std::string& host, int port) override;
    // Drops the queue and closes; LINKEV_CLOSED when the link was not closed already. Always 1.
    // The closed callback is not called.
    int Close() override;
    void GetStatus(SLinkStatus* out) override;

    // Frames length bytes of data with flags and msgType and queues the frame; a connected link
    // writes at once. 1 when the frame was queued (connecting) or written or waits for the socket
    // (connected); 0 when it was not sent: the link is closed (LINKEV_SEND_FAILED with 10057, not
    // connected, is reported as well), the write failed (the link is then closed), or the payload
    // cannot be framed (over the cap, or FRAME_RC4 without a key). data is only read. No data (null
    // or length 0) queues nothing and only writes what waits.
    int Send(const char* data, int length, int flags, int msgType);

protected:
    void OpenBuffers() override;
    void FreeBuffers() override;
    void OnData(const char* data, int length) override;
    void OnConnected() override;
    void OnClosed(int error) override;
    void OnSocksEvent(int stage, int code) override;
    void OnLinkEvent(int event, int error) override;
    void OnLookupFailed(int error) override;
    void OnSend(int errorCode) override;

private:
    enum class EFlush { kEmpty = 0, kBlocked = 1, kFailed = 2 };

    EFlush Flush();
    // The peer closed, or a failure did: state closed, queue dropped, the closed callback.
    void HandleClosed(int error);
    // Forgets held bytes: the frames of a stream that ended are never delivered.
    void DropReceived(size_t capacity);
    // One whole frame; false when the link was reset or destroyed by a callback.
    bool DeliverFrame(const SNetFrameHeader& header,
                      const char* payload,
                      const std::weak_ptr<void>& life);
    void Event(int event, int error);

    DataHandler onData_;
    NetClosedCallback onClosed_;
    NetNotifyCallback onConnected_;
    NetNotifyCallback onHeartbeatAnswer_;
    NetEventCallback onEvent_;
    NetProxyCallback onProxy_;
    NetLookupCallback onLookupFailed_;

    int state_ = LINKSTATE_CLOSED;
    unsigned tick_ = 0;
    int latencyMs_ = -1;

    std::string host_;
    int port_ = 0;
    qvNet::CSendQueue sendQueue_;
    qvNet::CFrameSplitter splitter_;
    qvNet::CPayloadDecoder decoder_;
    uint64_t receiveGeneration_ = 0;  // bumped whenever received bytes are dropped
    int delivering_ = 0;              // callbacks of received frames running (nested loops)
};
