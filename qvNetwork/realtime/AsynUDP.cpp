#include "realtime/AsynUDP.h"

#include "link/SocketErrorText.h"
#include "platform/TickCount.h"
#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/qvCore.h"
#include "realtime/RealMarketNet.h"
#include "realtime/RealMarketWire.h"

using namespace qvNet;

namespace qvNet {

uint32_t NextRealMarketSeq() {
    static uint32_t counter = 0;
    return ++counter;
}

}  // namespace qvNet

namespace {

constexpr int kMaxSendings = 3;

}  // namespace

CAsynUDP::CAsynUDP(qvNetwork& node, SRealMarketTiming timing)
    : reports_(node, "UDP"), timing_(timing), tick_(platform::GetTickCount()) {}

CAsynUDP::~CAsynUDP() {
    StopTimer(&heartbeatTimer_);
    StopTimer(&ackTimer_);
}

void CAsynUDP::GetStatus(SLinkStatus* out) const {
    if (out != nullptr) {
        *out = SLinkStatus{state_, tick_, latencyMs_, 0};
    }
}

void CAsynUDP::StopTimer(unsigned* timer) {
    if (*timer != 0) {
        qvEngine::MessageMgr::Instance()->StopTimer(*timer);
        *timer = 0;
    }
}

// --- Commands ----------------------------------------------------------------------------------

void CAsynUDP::DoCommand(SRealMarketCmd* cmd) {
    if (cmd == nullptr) {
        return;
    }
    switch (cmd->Code) {
        case RM_CONNECT:
            queue_.Clear();
            Queue(RMW_UDP_CONNECT);
            break;
        case RM_CLOSE:
            queue_.Clear();
            Queue(RMW_UDP_CLOSE);
            break;
        case RM_PING:
            Queue(RMW_UDP_PING);
            break;
        case RM_SUB:
            Queue(RMW_SUB, cmd->Items);
            break;
        case RM_UNSUB:
            Queue(RMW_UNSUB, cmd->Items);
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

void CAsynUDP::Queue(int code, const RealMarketCodes& items) {
    const SMandatoryInfo* info = reports_.Node().GetMandatoryInfo();
    for (RealMarketCodes& list :
         SplitForDatagram(code, items, info != nullptr ? *info : SMandatoryInfo{})) {
        SRealMarketRequest request;
        request.Code = code;
        request.Items = std::move(list);
        request.TimeoutMs = timing_.AckTimeoutMs;
        queue_.Push(std::move(request));
    }
    SendHead();
}

// --- Sending -----------------------------------------------------------------------------------

void CAsynUDP::SendHead() {
    SRealMarketRequest* next = queue_.Head();
    if (next == nullptr || gaveUp_) {
        return;
    }
    SRealMarketRequest& head = *next;
    if (head.Resends >= kMaxSendings) {
        reports_.Log("连接关闭 " + reports_.Name() + " 心跳超时");
        GiveUp();
        return;
    }
    if (head.Blocked != kMaySend) {
        return;
    }
    const uint32_t seq = NextRealMarketSeq();
    ++head.Resends;
    head.UdpSeq = seq;
    head.Blocked = kAwaitingAnswer;
    StopTimer(&ackTimer_);
    ackTimer_ = qvEngine::MessageMgr::Instance()->StartTimer(
        this, static_cast<unsigned>(head.TimeoutMs > 0 ? head.TimeoutMs : 1));
    const SMandatoryInfo* info = reports_.Node().GetMandatoryInfo();
    const std::string datagram =
        BuildUdpDatagram(head.Code, seq, info != nullptr ? *info : SMandatoryInfo{}, head.Items);
    lastSentSeq_ = seq;
    tick_ = platform::GetTickCount();
    const std::string line = "实时行情UDP连接, " + RealMarketRequestName(head.Code) + " " +
                             CodesForLog(head.Items) + " SEQ:" + std::to_string(seq);
    if (SendDatagram(datagram.data(), static_cast<int>(datagram.size())) == 1) {
        reports_.MarketLog(line);
    }
    // A failing send closed the socket and was reported through OnLinkEvent and OnClosed.
}

// --- Receiving ---------------------------------------------------------------------------------

void CAsynUDP::OnData(const char* data, int length) {
    const SUdpIncoming in = ReadUdpDatagram(data, length);
    if (in.Kind == SUdpIncoming::kAck) {
        const auto life = LifeToken();
        TakeAck(in.Seq);
        if (!life.expired()) {
            SendHead();
        }
    } else if (in.Kind == SUdpIncoming::kQuote) {
        // The socket's buffer holds a zero byte right behind the datagram.
        if (auto* market = qvGetNode<qvMarket>(NODE_MARKET)) {
            market->OnRealMarketData(in.Packet, in.Length, bases_);
        }
    }
}

void CAsynUDP::TakeAck(uint32_t seq) {
    const std::optional<SRealMarketRequest> head = queue_.TakeAnswered(
        [&](const SRealMarketRequest& request) { return request.UdpSeq == seq; });
    if (head) {
        StopTimer(&ackTimer_);
        if (head->Code == RMW_UDP_CONNECT) {
            StopTimer(&heartbeatTimer_);
            heartbeatTimer_ =
                qvEngine::MessageMgr::Instance()->StartTimer(this, timing_.KeepAliveMs);
            state_ = LINKSTATE_CONNECTED;
            reports_.Text(kRmTextConnected);
            reports_.Post(LINK_CONNECTED, 0);
        } else if (head->Code == RMW_UNSUB) {
            ForgetBases(*head, bases_);
        }
    }
    // Every acknowledgement is answered, whether it was the head's or not.
    reports_.MarketLog("实时行情UDP连接, 已收到的确认" + std::to_string(seq));
    const SMandatoryInfo* info = reports_.Node().GetMandatoryInfo();
    const std::string ack =
        BuildUdpDatagram(RMW_UDP_ACK, seq, info != nullptr ? *info : SMandatoryInfo{}, {});
    if (seq == lastSentSeq_) {
        const unsigned now = platform::GetTickCount();
        latencyMs_ = static_cast<int>(now - tick_);
        tick_ = now;
        reports_.Post(LINK_STATE, 0);
    }
    if (SendDatagram(ack.data(), static_cast<int>(ack.size())) == 1) {
        reports_.MarketLog("实时行情UDP连接, 已发送确认" + std::to_string(seq));
    }
}

// --- Timers and state --------------------------------------------------------------------------

void CAsynUDP::OnTimer(unsigned timerId) {
    if (timerId == heartbeatTimer_) {
        SRealMarketCmd ping;
        ping.Code = RM_PING;
        DoCommand(&ping);
    } else if (timerId == ackTimer_) {
        AckTimedOut();
    }
}

void CAsynUDP::AckTimedOut() {
    StopTimer(&ackTimer_);
    SRealMarketRequest* next = queue_.Head();
    if (next == nullptr) {
        return;
    }
    SRealMarketRequest& head = *next;
    if (head.Blocked == kAwaitingAnswer) {
        head.Blocked = kMaySend;
        head.TimeoutMs += (head.TimeoutMs + 1) / 2;
        if (head.UdpSeq == lastSentSeq_) {
            const unsigned now = platform::GetTickCount();
            latencyMs_ = static_cast<int>(now - tick_);
            tick_ = now;
            reports_.Post(LINK_STATE, 0);
        }
    }
    reports_.MarketLog("等待 SEQ" + std::to_string(head.UdpSeq) + " 超时\n");
    SendHead();
}

void CAsynUDP::GiveUp() {
    if (gaveUp_) {
        return;  // one LINK_RESTART per connection: the watcher makes one new link
    }
    gaveUp_ = true;
    state_ = LINKSTATE_CLOSED;
    reports_.Text(kRmTextClosed);
    StopTimer(&heartbeatTimer_);
    StopTimer(&ackTimer_);
    reports_.Post(LINK_RESTART, 0);
}

// --- Socket hooks ------------------------------------------------------------------------------

void CAsynUDP::OpenBuffers() {
    queue_.NotReady();
    gaveUp_ = false;
}

void CAsynUDP::FreeBuffers() {
    bases_.clear();
    StopTimer(&heartbeatTimer_);
    StopTimer(&ackTimer_);
}

void CAsynUDP::OnConnected() {
    queue_.Ready();
    SendHead();
}

void CAsynUDP::OnClosed() {
    reports_.Log("连接关闭 " + reports_.Name());
    reports_.Text(kRmTextClosed);
    GiveUp();
}

void CAsynUDP::OnSocksEvent(int stage, int) {
    if (stage == 0) {
        state_ = LINKSTATE_CONNECTING;
    }
    reports_.SocksStage(stage, GetProxy().Host, GetProxy().Port);
}

void CAsynUDP::OnLinkEvent(int event, int error) {
    if (event == LINKEV_CONNECTING) {
        state_ = LINKSTATE_CONNECTING;
    }
    reports_.LinkEvent(event, error, GetHost(), GetPort());
}
