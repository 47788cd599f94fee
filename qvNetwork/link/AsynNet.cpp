#include "link/AsynNet.h"

#include <climits>

#include "link/SocketErrorText.h"
#include "platform/SocketError.h"
#include "platform/TickCount.h"
#include "qvEngine/Log.h"
#include "qvEngine/session/DeliveredPayload.h"

namespace {

constexpr size_t kReassemblyStart = 1024;
constexpr size_t kPayloadStart = 1024;
constexpr size_t kInflateStart = 2048;

}  // namespace

CAsynNet::CAsynNet(std::shared_ptr<const qvNet::CRc4Key> key) : tick_(platform::GetTickCount()) {
    decoder_.SetKey(std::move(key));
    decoder_.ResetPayloadBuffer(kPayloadStart);
}

CAsynNet::~CAsynNet() = default;

void CAsynNet::SetRc4Key(std::shared_ptr<const qvNet::CRc4Key> key) {
    decoder_.SetKey(std::move(key));
}

void CAsynNet::Event(int event, int error) {
    if (onEvent_) {
        onEvent_(event, error);
    }
}

int CAsynNet::Connect(const std::string& host, int port) {
    state_ = LINKSTATE_CLOSED;
    sendQueue_.Clear();
    host_ = host;
    port_ = port;
    const int started = CAsynTcpSocks::Connect(host, port);
    if (started == 1 && state_ == LINKSTATE_CLOSED) {
        state_ = LINKSTATE_CONNECTING;
    }
    return started;
}

int CAsynNet::Close() {
    sendQueue_.Clear();
    DropReceived(0);
    const bool wasOpen = state_ != LINKSTATE_CLOSED;
    state_ = LINKSTATE_CLOSED;
    CAsynTcpSocks::Close();
    if (wasOpen) {
        Event(LINKEV_CLOSED, 0);
    }
    return 1;
}

void CAsynNet::GetStatus(SLinkStatus* out) {
    if (out == nullptr) {
        return;
    }
    out->State = state_;
    out->Tick = tick_;
    out->LatencyMs = latencyMs_;
    out->Reserved = 0;
}

int CAsynNet::Send(const char* data, int length, int flags, int msgType) {
    if (state_ == LINKSTATE_CLOSED) {
        // Nothing is kept for a later connection: the caller learns now that it was not sent, and
        // why (the thread's last socket error belongs to some other call).
        Event(LINKEV_SEND_FAILED, WSAENOTCONN);
        return 0;
    }
    if (data != nullptr && length > 0) {
        const auto pushed =
            sendQueue_.Push(data, static_cast<size_t>(length), static_cast<uint16_t>(msgType),
                            static_cast<uint16_t>(flags), decoder_.Key().get());
        if (pushed != qvNet::CSendQueue::EPush::kQueued) {
            qvEngine::CLog::instance()->Report(
                "[Network] [发送失败 %s:%d 消息类型:%d 长度:%d %s]", host_.c_str(), port_, msgType,
                length, pushed == qvNet::CSendQueue::EPush::kNoKey ? "无RC4密钥" : "数据过大");
            return 0;
        }
    } else if (length < 0) {
        return 0;
    }
    if (state_ == LINKSTATE_CONNECTING) {
        return 1;  // the queue goes out once the connection is made
    }
    return Flush() == EFlush::kFailed ? 0 : 1;
}

CAsynNet::EFlush CAsynNet::Flush() {
    while (!sendQueue_.Empty()) {
        const size_t pending = sendQueue_.PendingSize();
        const int chunk = pending > INT_MAX ? INT_MAX : static_cast<int>(pending);
        // Read before the send, so that a pause between the send and the reading never makes the
        // measured round trip shorter than the true one.
        const unsigned beforeSend = platform::GetTickCount();
        const int sent = CAsyncSocketEx::Send(sendQueue_.Pending(), chunk);
        if (sent == SOCKET_ERROR) {
            const int error = platform::GetLastSocketError();
            if (error == WSAEWOULDBLOCK) {
                return EFlush::kBlocked;  // the next send-ready event goes on
            }
            if (state_ == LINKSTATE_CONNECTED) {
                CAsynTcpSocks::Close();
                const auto life = LifeToken();
                Event(LINKEV_SEND_FAILED, error);
                if (!life.expired()) {
                    HandleClosed(error);
                }
            }
            return EFlush::kFailed;
        }
        if (sendQueue_.Consume(static_cast<size_t>(sent)) > 0) {
            tick_ = beforeSend;  // a heartbeat left whole: the round trip started with its send
        }
    }
    return EFlush::kEmpty;
}

void CAsynNet::OnSend(int errorCode) {
    if (errorCode != 0) {
        Event(LINKEV_SEND_FAILED, errorCode);
        return;
    }
    Flush();
}

void CAsynNet::OnConnected() {
    AsyncSelect(FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE);
    state_ = LINKSTATE_CONNECTED;
    const auto life = LifeToken();
    if (Flush() == EFlush::kFailed || life.expired() || state_ != LINKSTATE_CONNECTED) {
        return;  // the queue could not be written: the link is closed already
    }
    if (onConnected_) {
        onConnected_();
    }
}

void CAsynNet::OnClosed(int error) {
    HandleClosed(error);
}

void CAsynNet::HandleClosed(int error) {
    state_ = LINKSTATE_CLOSED;
    sendQueue_.Clear();
    DropReceived(0);
    if (onClosed_) {
        onClosed_(error);
    }
}

void CAsynNet::OnSocksEvent(int stage, int code) {
    if (onProxy_) {
        onProxy_(stage, code);
    }
}

void CAsynNet::OnLookupFailed(int error) {
    if (onLookupFailed_) {
        onLookupFailed_(error);
    }
}

void CAsynNet::OnLinkEvent(int event, int error) {
    Event(event, error);
}

void CAsynNet::OpenBuffers() {
    DropReceived(kReassemblyStart);
    if (delivering_ == 0) {
        decoder_.ResetInflateBuffer(kInflateStart);
    }
}

void CAsynNet::FreeBuffers() {
    DropReceived(0);
    // A payload being delivered may live in the inflate buffer: it is kept until the callback
    // that reads it has returned.
    if (delivering_ == 0) {
        decoder_.ResetInflateBuffer(0);
    }
}

void CAsynNet::DropReceived(size_t capacity) {
    ++receiveGeneration_;
    splitter_.Reset(capacity);
}

void CAsynNet::OnData(const char* data, int length) {
    if (length <= 0) {
        return;
    }
    const auto life = LifeToken();
    const auto result =
        splitter_.Feed(data, static_cast<size_t>(length),
                       [this, &life](const SNetFrameHeader& header, const char* payload) {
                           return DeliverFrame(header, payload, life);
                       });
    if (result == qvNet::CFrameSplitter::EFeed::kOk ||
        result == qvNet::CFrameSplitter::EFeed::kStopped) {
        return;
    }
    // A frame over the cap (or no memory for one): the stream cannot be followed any further.
    qvEngine::CLog::instance()->Report("[Network] [接收出错 %s:%d 数据帧超过上限]", host_.c_str(),
                                       port_);
    CAsynTcpSocks::Close();
    Event(LINKEV_RECV_FAILED, WSAEMSGSIZE);
    if (!life.expired()) {
        HandleClosed(WSAEMSGSIZE);
    }
}

bool CAsynNet::DeliverFrame(const SNetFrameHeader& header,
                            const char* payload,
                            const std::weak_ptr<void>& life) {
    const uint64_t generation = receiveGeneration_;
    if (header.MsgType == FRAME_HEARTBEAT_ACK) {
        const unsigned now = platform::GetTickCount();
        latencyMs_ = static_cast<int>(now - tick_);
        tick_ = now;
        if (onHeartbeatAnswer_) {
            onHeartbeatAnswer_();
        }
    } else {
        // A large frame's own buffer, set apart by the splitter: its payload is deciphered and
        // delivered in place, and it is held here while the callback reads, out of reach of
        // anything a nested loop may receive or reset meanwhile.
        qvNet::CGrowBuffer frame;
        splitter_.TakeFrame(frame);
        const auto decoded = decoder_.Decode(header.Flags, payload, header.DataLen, &frame);
        if (!decoder_.FromFrame()) {
            // Inflated (or not delivered): the compressed bytes must not stay beside the answer.
            frame.Reset(0);
        }
        if (decoded != qvNet::CPayloadDecoder::EResult::kOk) {
            // Never a part of a payload: a command must not act on half an answer.
            qvEngine::CLog::instance()->ReportRepeated(
                "[Network] [丢弃数据帧]",
                "[Network] [丢弃数据帧 " + host_ + ":" + std::to_string(port_) + " 消息类型:" +
                    std::to_string(header.MsgType) + " 长度:" + std::to_string(header.DataLen) +
                    " " + qvNet::PayloadErrorText(decoded) + "]");
            if (delivering_ == 0) {
                decoder_.ReleaseOversized();
            }
            return true;
        }
        if (decoder_.Ignored() > 0) {
            // The content is whole and its CRC sound; what follows it is no gzip member.
            qvEngine::CLog::instance()->ReportRepeated(
                "[Network] [gzip数据后有多余字节]",
                "[Network] [gzip数据后有多余字节 " + host_ + ":" + std::to_string(port_) +
                    " 消息类型:" + std::to_string(header.MsgType) +
                    " 长度:" + std::to_string(header.DataLen) +
                    " 多余字节:" + std::to_string(decoder_.Ignored()) + "]");
        }
        if (onData_) {
            // A receiver that has made its own form of a large payload may give it up at once.
            std::function<void()> release;
            if (decoder_.FromFrame()) {
                release = [&frame] { frame.Reset(0); };
            } else if (decoder_.Size() > qvNet::kKeptBufferBytes) {
                release = [this, life] {
                    if (!life.expired()) {
                        decoder_.ReleaseInflated();
                    }
                };
            }
            const qvEngine::CDeliveredPayload delivered(decoder_.Data(), std::move(release));
            ++delivering_;
            onData_(QVBuffer{decoder_.Data(), static_cast<int>(decoder_.Size())});
            if (life.expired()) {
                return false;
            }
            --delivering_;
        }
        // The payload has been read: a buffer it grew past the kept size is given back now (not
        // while an outer callback of a nested loop may still read it). The frame's own buffer
        // goes back to the splitter, which receives the next large answer into it.
        if (delivering_ == 0) {
            decoder_.ReleaseOversized();
        }
        if (receiveGeneration_ == generation) {
            splitter_.GiveBack(frame);
        }
    }
    return !life.expired() && receiveGeneration_ == generation;
}
