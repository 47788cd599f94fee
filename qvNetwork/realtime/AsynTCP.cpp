#include "realtime/AsynTCP.h"

#include <climits>

#include "link/SocketErrorText.h"
#include "platform/SocketError.h"
#include "platform/TickCount.h"
#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/qvCore.h"
#include "realtime/RealMarketNet.h"
#include "realtime/RealMarketWire.h"
#include "socks/SocksProxy.h"

using namespace qvNet;

namespace {

constexpr size_t kReassemblyStart = 1024;
constexpr size_t kInflateStart = 2048;
// Quote packets and answers are small; a frame beyond this is a broken or hostile stream.
constexpr uint32_t kMaxRealMarketFrame = 4u * 1024 * 1024;

bool IsRequestCode(int code) {
    switch (code) {
        case RMW_TCP_CONNECT:
        case RMW_TCP_PING:
        case RMW_SUB:
        case RMW_UNSUB:
        case RMW_SUB_MIN:
        case RMW_UNSUB_MIN:
            return true;
        default:
            return false;
    }
}

std::string WithReason(const char* what, const STcpAnswer& answer) {
    std::string text = what;
    if (answer.HasReason) {
        text += ", 原因:" + answer.Reason;
    }
    return text;
}

}  // namespace

CAsynTCP::CAsynTCP(qvNetwork& node, std::shared_ptr<const CRc4Key> key, SRealMarketTiming timing)
    : reports_(node, "TCP"),
      key_(std::move(key)),
      timing_(timing),
      tick_(platform::GetTickCount()),
      splitter_(kMaxRealMarketFrame),
      decoder_(kMaxRealMarketFrame) {
    decoder_.SetKey(key_);
}

CAsynTCP::~CAsynTCP() {
    StopTimers();
}

void CAsynTCP::GetStatus(SLinkStatus* out) {
    if (out == nullptr) {
        return;
    }
    *out = SLinkStatus{state_, tick_, latencyMs_, 0};
}

bool CAsynTCP::IsSubscribed(const std::string& code) const {
    auto it = subscribed_.find(code);
    return it != subscribed_.end() && it->second == 1;
}

// --- Commands ----------------------------------------------------------------------------------

void CAsynTCP::DoCommand(SRealMarketCmd* cmd) {
    if (cmd == nullptr) {
        return;
    }
    switch (cmd->Code) {
        case RM_CONNECT:
            queue_.Clear();
            Queue(RMW_TCP_CONNECT);
            break;
        case RM_CLOSE:
            CAsynTcpSocks::Close();
            break;
        case RM_PING:
            if (queue_.Size() <= 1) {
                Queue(RMW_TCP_PING);
            }
            break;
        case RM_SUB: {
            for (auto it = cmd->Items.begin(); it != cmd->Items.end();) {
                it = IsSubscribed(*it) ? cmd->Items.erase(it) : std::next(it);
            }
            for (const std::string& code : cmd->Items) {
                subscribed_[code] = 1;
            }
            if (!cmd->Items.empty()) {
                Queue(RMW_SUB, cmd->Items);
            }
            break;
        }
        case RM_UNSUB:
            if (cmd->Items.empty()) {
                for (auto& entry : subscribed_) {
                    entry.second = 0;
                }
                Queue(RMW_UNSUB);
            } else {
                RealMarketCodes codes;
                for (const std::string& code : cmd->Items) {
                    if (IsSubscribed(code)) {
                        subscribed_[code] = 0;
                        codes.insert(code);
                    }
                }
                if (!codes.empty()) {
                    Queue(RMW_UNSUB, std::move(codes));
                }
            }
            break;
        case RM_SUB_MIN:
            Queue(RMW_SUB_MIN);
            break;
        case RM_UNSUB_MIN:
            Queue(RMW_UNSUB_MIN);
            break;
        default:
            break;
    }
}

void CAsynTCP::Queue(int code, RealMarketCodes items) {
    SRealMarketRequest request;
    request.Code = code;
    request.Items = std::move(items);
    queue_.Push(std::move(request));
    SendHead();
}

// --- Sending -----------------------------------------------------------------------------------

void CAsynTCP::SendHead() {
    SRealMarketRequest* next = queue_.Head();
    if (gaveUp_ || next == nullptr || next->Blocked != kMaySend || !IsRequestCode(next->Code)) {
        return;  // after giving up nothing goes out: a failed send would give up once more
    }
    SRealMarketRequest& head = *next;
    const SMandatoryInfo* info = reports_.Node().GetMandatoryInfo();
    const std::string payload =
        BuildTcpRequestPayload(info != nullptr ? *info : SMandatoryInfo{}, head.Items, &head.Seq);
    head.Blocked = kAwaitingAnswer;
    pendingSeq_ = head.Seq;
    tick_ = platform::GetTickCount();
    headSentTick_ = tick_;
    int error = 0;
    const auto pushed = sendQueue_.Push(payload.data(), payload.size(),
                                        static_cast<uint16_t>(head.Code), 0, nullptr);
    if (pushed != CSendQueue::EPush::kQueued) {
        error = WSAENOBUFS;
    }
    if (error == 0 && Flush(&error)) {
        reports_.MarketLog("实时行情TCP连接, " + RealMarketRequestName(head.Code) + " " +
                           CodesForLog(head.Items) + " SEQ:" + head.Seq + "\n");
        return;
    }
    SendFailed(error);
}

void CAsynTCP::SendFailed(int error) {
    state_ = LINKSTATE_CLOSED;
    reports_.Post(LINK_STATE, 0);
    reports_.Log("发送失败 " + reports_.Name() + " 错误代码:" + SocketErrorText(error));
    CAsynTcpSocks::Close();
    sendQueue_.Clear();
    DropReceived(0);
    GiveUp();
}

bool CAsynTCP::Flush(int* error) {
    while (!sendQueue_.Empty()) {
        const size_t pending = sendQueue_.PendingSize();
        const int chunk = pending > INT_MAX ? INT_MAX : static_cast<int>(pending);
        const int sent = CAsyncSocketEx::Send(sendQueue_.Pending(), chunk);
        if (sent == SOCKET_ERROR) {
            const int code = platform::GetLastSocketError();
            if (code == WSAEWOULDBLOCK) {
                return true;  // the rest goes with the next send-ready event
            }
            *error = code;
            return false;
        }
        sendQueue_.Consume(static_cast<size_t>(sent));
    }
    return true;
}

void CAsynTCP::OnSend(int errorCode) {
    int error = errorCode;
    if (errorCode == 0 && Flush(&error)) {
        return;
    }
    // The socket failed while bytes waited: the request at the head cannot reach the server.
    SendFailed(error);
}

// --- Receiving ---------------------------------------------------------------------------------

void CAsynTCP::DropReceived(size_t capacity) {
    ++receiveGeneration_;
    splitter_.Reset(capacity);
}

void CAsynTCP::OnData(const char* data, int length) {
    if (length <= 0) {
        return;
    }
    lastHeard_ = platform::GetTickCount();
    // Looked up once per chunk, not per quote: a chunk holds hundreds of them.
    market_ = qvGetNode<qvMarket>(NODE_MARKET);
    const auto life = LifeToken();
    const auto result =
        splitter_.Feed(data, static_cast<size_t>(length),
                       [this, &life](const SNetFrameHeader& header, const char* payload) {
                           const uint64_t generation = receiveGeneration_;
                           const bool goOn = HandleFrame(header, payload);
                           return goOn && !life.expired() && generation == receiveGeneration_;
                       });
    if (result == CFrameSplitter::EFeed::kOk || result == CFrameSplitter::EFeed::kStopped) {
        return;
    }
    reports_.Log("接收出错 " + reports_.Name() + " 数据帧超过上限");
    CAsynTcpSocks::Close();
    OnLinkEvent(LINKEV_RECV_FAILED, WSAEMSGSIZE);
    if (!life.expired()) {
        OnClosed(WSAEMSGSIZE);
    }
}

bool CAsynTCP::HandleFrame(const SNetFrameHeader& header, const char* payload) {
    const auto decoded = decoder_.Decode(header.Flags, payload, header.DataLen);
    if (decoded != CPayloadDecoder::EResult::kOk) {
        reports_.LogRepeated("丢弃数据帧", "丢弃数据帧 " + reports_.Name() +
                                               " 消息类型:" + std::to_string(header.MsgType) + " " +
                                               PayloadErrorText(decoded));
        return true;
    }
    if (header.MsgType == RMW_QUOTES) {
        // The decoder's copy ends with a zero byte that the length does not count.
        if (market_ != nullptr) {
            market_->OnRealMarketData(decoder_.Data(), static_cast<int>(decoder_.Size()), bases_);
        }
        return true;
    }
    const STcpAnswer answer = ReadTcpAnswer(decoder_.Data(), decoder_.Size());
    std::optional<SRealMarketRequest> head;
    if (answer.Parsed) {
        head = queue_.TakeAnswered(
            [&](const SRealMarketRequest& request) { return request.Seq == answer.Seq; });
    }
    if (head) {  // else no answer to the request at the head
        TakeAnswer(header.MsgType, answer, std::move(*head));
    }
    return true;
}

void CAsynTCP::TakeAnswer(int msgType, const STcpAnswer& answer, SRealMarketRequest head) {
    if (head.Seq == pendingSeq_) {
        const unsigned now = platform::GetTickCount();
        latencyMs_ = static_cast<int>(now - tick_);
        tick_ = now;
        reports_.Post(LINK_STATE, 0);
    }
    const bool success = answer.Status == kRealMarketSuccess;
    std::string result;
    switch (msgType) {
        case RMW_TCP_CONNECT:
            if (success) {
                pingTimer_ =
                    qvEngine::MessageMgr::Instance()->StartTimer(this, timing_.KeepAliveMs);
                LoggedIn();
            } else {
                result = WithReason("TCP_CONNECT 出错", answer);
                state_ = LINKSTATE_CLOSED;
                reports_.Post(LINK_STATE, 0);
                reports_.Post(LINK_ERROR, LINKEV_CONNECT_FAILED);
                GiveUp();
            }
            break;
        case RMW_SUB:
            if (!success) {
                result = WithReason("SUB 出错", answer);
                // Not subscribed after all: a later RM_SUB asks for these codes again.
                for (const std::string& code : head.Items) {
                    subscribed_[code] = 0;
                }
            }
            break;
        case RMW_UNSUB:
            if (success) {
                ForgetBases(head, bases_);
            } else {
                result = WithReason("UNSUB 出错", answer);
            }
            break;
        default:
            break;
    }
    reports_.MarketLog("实时行情TCP连接, 收到 SEQ:" + head.Seq + " " + result);
    SendHead();
}

// --- State -------------------------------------------------------------------------------------

void CAsynTCP::LoggedIn() {
    state_ = LINKSTATE_CONNECTED;
    reports_.Text(kRmTextConnected);
    reports_.Post(LINK_CONNECTED, 0);
}

void CAsynTCP::GiveUp() {
    StopTimers();
    if (gaveUp_) {
        return;  // one LINK_RESTART per connection: the watcher makes one new link
    }
    gaveUp_ = true;
    reports_.Post(LINK_RESTART, 0);
}

void CAsynTCP::StopTimers() {
    if (pingTimer_ != 0) {
        qvEngine::MessageMgr::Instance()->StopTimer(pingTimer_);
        pingTimer_ = 0;
    }
    if (silenceTimer_ != 0) {
        qvEngine::MessageMgr::Instance()->StopTimer(silenceTimer_);
        silenceTimer_ = 0;
    }
}

void CAsynTCP::OnTimer(unsigned timerId) {
    if (timerId == pingTimer_) {
        SRealMarketCmd ping;
        ping.Code = RM_PING;
        DoCommand(&ping);
    } else if (timerId == silenceTimer_) {
        CheckSilence();
    }
}

void CAsynTCP::CheckSilence() {
    // Requests wait for their answers without a time-out, and pings are not queued while two
    // wait: a server that stops answering would hold the link open for ever, even while its
    // quotes flow. A request unanswered for two keep-alive periods ends the link, and so do two
    // periods without a byte.
    const unsigned now = platform::GetTickCount();
    const unsigned limitMs = 2 * timing_.KeepAliveMs;
    const SRealMarketRequest* head = queue_.Head();
    std::string why;
    if (head != nullptr && head->Blocked == kAwaitingAnswer && now - headSentTick_ >= limitMs) {
        why = std::to_string(now - headSentTick_) + "毫秒无应答 " +
              RealMarketRequestName(head->Code) + " SEQ:" + head->Seq;
    } else if (now - lastHeard_ >= limitMs) {
        why = std::to_string(now - lastHeard_) + "毫秒无数据";
    } else {
        return;
    }
    reports_.Log("连接超时 " + reports_.Name() + " " + why);
    CAsynTcpSocks::Close();
    sendQueue_.Clear();
    DropReceived(0);
    const auto life = LifeToken();
    OnLinkEvent(LINKEV_RECV_FAILED, WSAETIMEDOUT);
    if (!life.expired()) {
        OnClosed(WSAETIMEDOUT);
    }
}

// --- Socket hooks ------------------------------------------------------------------------------

void CAsynTCP::OpenBuffers() {
    gaveUp_ = false;
    DropReceived(kReassemblyStart);
    decoder_.ResetInflateBuffer(kInflateStart);
    sendQueue_.Clear();
}

void CAsynTCP::FreeBuffers() {
    DropReceived(0);
    decoder_.ResetInflateBuffer(0);
    sendQueue_.Clear();
    bases_.clear();
    StopTimers();
}

void CAsynTCP::OnConnected() {
    AsyncSelect(FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE);
    lastHeard_ = platform::GetTickCount();
    if (silenceTimer_ == 0) {
        const unsigned period = timing_.KeepAliveMs / 4;
        silenceTimer_ = qvEngine::MessageMgr::Instance()->StartTimer(this, period);
    }
    queue_.Ready();
    SendHead();
}

void CAsynTCP::OnClosed(int error) {
    state_ = LINKSTATE_CLOSED;
    sendQueue_.Clear();
    reports_.Post(LINK_CLOSED, error);
    reports_.Log("连接关闭 " + reports_.Name() + " 错误代码:" + SocketErrorText(error));
    reports_.Text(kRmTextClosed);
    GiveUp();
}

void CAsynTCP::OnSocksEvent(int stage, int) {
    if (stage == 0) {
        state_ = LINKSTATE_CONNECTING;
    }
    reports_.SocksStage(stage, GetProxy().Host, GetProxy().Port);
}

void CAsynTCP::OnLinkEvent(int event, int error) {
    if (event == LINKEV_CONNECTING) {
        state_ = LINKSTATE_CONNECTING;
    }
    reports_.LinkEvent(event, error, GetHost(), GetPort());
}
