#include "NetworkMgr.h"

#include <algorithm>

#include "../nodes/Nodes.h"
#include "TradeKit/NetStatus.h"
#include "WantedInstruments.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/nodes/qvTrader.h"

namespace tradeKit {
namespace {

// The socket error of a connection the local side aborted.
constexpr intptr_t kConnectionAborted = 10053;

// Removes every entry of the listener.
template <typename Listener>
void RemoveAll(std::vector<Listener*>& listeners, Listener* listener) {
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

// Calls each entry listed when the call begins and still listed when its turn comes (a listener
// may leave, or be destroyed, from inside its call).
template <typename Listener, typename Call>
void TellEach(const std::vector<Listener*>& listeners, Call call) {
    const std::vector<Listener*> snapshot = listeners;
    for (Listener* listener : snapshot) {
        if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end()) {
            call(*listener);
        }
    }
}

int StatusOfGrade(int grade) {
    switch (grade) {
        case 4:
            return NET_STATUS_GRADE_4;
        case 3:
            return NET_STATUS_GRADE_3;
        case 2:
            return NET_STATUS_GRADE_2;
        default:
            return NET_STATUS_GRADE_1;
    }
}

std::string AddressText(const std::string& host, int port) {
    return host.empty() ? std::string() : "(" + host + ":" + std::to_string(port) + ")";
}

std::string StateEnding(int state) {
    switch (state) {
        case LINKSTATE_CONNECTED:
            return ", 连接正常";
        case LINKSTATE_CONNECTING:
            return ", 正在连接";
        default:
            return ", 无法连接";
    }
}

}  // namespace

NetworkMgr::NetworkMgr(qvEngine::MessageMgr& dispatcher)
    : dispatcher_(dispatcher),
      heartbeat_timer_(dispatcher),
      market_reconnect_(dispatcher),
      trader_reconnect_(*this, dispatcher),
      server_tests_(dispatcher) {
    for (unsigned msg :
         {MSG_LINK_AUTH, MSG_LINK_MARKET, MSG_LINK_TRADE, MSG_SERVER_TEST, MSG_SERVER_TEXT}) {
        dispatcher_.Reg(this, msg);
    }
}

NetworkMgr::~NetworkMgr() {
    // The timers of the members stop with them; the registrations go by hand, as the dispatcher
    // may be another than the one an observer's destructor reaches.
    dispatcher_.UnReg(static_cast<qvEngine::MsgObserver*>(this));
}

void NetworkMgr::StartTradeHeartbeat() {
    StopHeartbeat();
    qvClientBase* base = ClientBaseNode("StartTradeHeartbeat");
    if (base == nullptr) {
        return;
    }
    const qvEngine::ClientLoginInfo* settings = base->GetClientLoginInfo();
    if (settings->HeartbeatFlag != 0) {
        heartbeat_mode_ = 0;
        if (qvTrader* trader = TraderNode("StartTradeHeartbeat")) {
            trader->SetHeartbeatMode(nullptr);
        }
        return;
    }
    heartbeat_mode_ = 1;
    qvNetwork* network = NetworkNode("StartTradeHeartbeat");
    if (network == nullptr) {
        return;
    }
    network->SendTradeHeartbeat();
    const int period = std::clamp(settings->HeartbeatInterval, kMinHeartbeatMs, kMaxHeartbeatMs);
    heartbeat_timer_.Arm(this, static_cast<unsigned>(period));
}

void NetworkMgr::StopHeartbeat() {
    heartbeat_timer_.Stop();
}

void NetworkMgr::OnTimer(unsigned timerId) {
    if (!heartbeat_timer_.Is(timerId)) {
        return;
    }
    if (qvNetwork* network = NetworkNode("trade heartbeat")) {
        network->SendTradeHeartbeat();
    }
}

int NetworkMgr::OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) {
    switch (msg) {
        case MSG_LINK_MARKET:
            OnRealMarketLink(wParam);
            break;
        case MSG_LINK_TRADE:
            OnTradeLink(wParam, lParam);
            break;
        case MSG_LINK_AUTH:
            if (wParam == LINK_CLOSED) {
                trader_reconnect_.OnAuthLinkClosed();
            }
            break;
        case MSG_SERVER_TEXT:
            if (wParam != 0) {
                last_server_text_ = reinterpret_cast<const char*>(wParam);
            }
            break;
        case MSG_SERVER_TEST:
            server_tests_.OnReport(wParam, lParam);
            break;
        default:
            break;
    }
    return 1;
}

void NetworkMgr::OnRealMarketLink(uintptr_t event) {
    switch (event) {
        case LINK_STATE:
        case LINK_CLOSED:
            TellStatusChange();
            break;
        case LINK_CONNECTED:
            ++real_market_connections_;
            market_reconnect_.OnConnected();
            // Every connection, the first included: what was wanted while no link existed never
            // reached a server.
            ResendWantedInstruments();
            break;
        case LINK_RESTART:
            market_reconnect_.Start();
            break;
        default:
            break;
    }
}

void NetworkMgr::OnTradeLink(uintptr_t event, intptr_t error) {
    switch (event) {
        case LINK_STATE:
        case LINK_CONNECTED:
            TellStatusChange();
            break;
        case LINK_CLOSED: {
            TellStatusChange();
            StopHeartbeat();
            qvClientBase* base = ClientBaseNode("trade link closed");
            qvNetwork* network = NetworkNode("trade link closed");
            if (base != nullptr && network != nullptr && base->GetLoginState() == LOGIN_DONE &&
                error == kConnectionAborted) {
                network->Post(MSG_LINK_TRADE, LINK_RESTART, 0);
            } else {
                TellDisconnect();
            }
            break;
        }
        case LINK_RESTART:
            trader_reconnect_.Start();
            break;
        case LINK_REAUTHED:
            market_reconnect_.ReconnectNow();
            break;
        default:
            break;
    }
}

void NetworkMgr::TellStatusChange() {
    TellEach(status_listeners_, [](INetStatusListener& l) { l.OnNetStatusChange(-1, -1); });
}

void NetworkMgr::TellDisconnect() {
    const std::string text = last_server_text_;
    TellEach(status_listeners_, [&](INetStatusListener& l) { l.OnNetDisconnect(0, text); });
}

void NetworkMgr::TellBalloon(const std::string& title, const std::string& text) {
    TellEach(balloon_listeners_, [&](IBalloonListener& l) { l.OnBalloon(title, text); });
}

void NetworkMgr::AddNetStatusListener(INetStatusListener* listener) {
    if (listener != nullptr) {
        status_listeners_.push_back(listener);
    }
}

void NetworkMgr::RemoveNetStatusListener(INetStatusListener* listener) {
    RemoveAll(status_listeners_, listener);
}

void NetworkMgr::AddBalloonListener(IBalloonListener* listener) {
    if (listener != nullptr) {
        balloon_listeners_.push_back(listener);
    }
}

void NetworkMgr::RemoveBalloonListener(IBalloonListener* listener) {
    RemoveAll(balloon_listeners_, listener);
}

int64_t NetworkMgr::TradeLatency(int rawMs) {
    return heartbeat_mode_ == 1 ? rawMs : baseline_.Correct(rawMs);
}

int NetworkMgr::NetStatus(int kind) {
    if (kind == NET_MARKET_DOWN) {
        return Network_HasMarketDownServer() != 0 ? NET_STATUS_GRADE_4 : NET_STATUS_NONE;
    }
    if (kind != NET_TRADE && kind != NET_REAL_MARKET) {
        return NET_STATUS_NONE;
    }
    qvNetwork* network = NetworkNode("GetNetStatus");
    if (network == nullptr) {
        return NET_STATUS_NONE;
    }
    SLinkStatus status;
    if (kind == NET_TRADE) {
        network->GetTradeStatus(&status);
    } else {
        network->GetRealMarketStatus(&status);
    }
    if (status.State == LINKSTATE_CONNECTING) {
        return NET_STATUS_CONNECTING;
    }
    if (status.State != LINKSTATE_CONNECTED) {
        return NET_STATUS_NONE;
    }
    // An unknown latency (-1) reads as the largest, the lowest grade.
    if (kind == NET_TRADE) {
        const auto latency = static_cast<unsigned>(TradeLatency(status.LatencyMs));
        return StatusOfGrade(network->GetTradeNetLevel(latency));
    }
    return StatusOfGrade(network->GetMarketNetLevel(static_cast<unsigned>(status.LatencyMs)));
}

std::string NetworkMgr::NetDescription(int kind) {
    if (kind == NET_MARKET_DOWN) {
        if (Network_HasMarketDownServer() == 0) {
            return "行情下载， 不能提供服务";
        }
        std::string host;
        int port = 0;
        if (qvNetwork* network = NetworkNode("GetNetDescription")) {
            network->GetMarketDownServer(host, port);
        }
        return "行情下载" + AddressText(host, port) + "，服务器正常";
    }
    if (kind != NET_TRADE && kind != NET_REAL_MARKET) {
        return std::string();
    }
    if (kind == NET_REAL_MARKET && Network_HasMarketServer() == 0) {
        return "行情网关(不能提供服务), 无法连接";
    }
    std::string host;
    int port = 0;
    SLinkStatus status;
    if (qvNetwork* network = NetworkNode("GetNetDescription")) {
        if (kind == NET_TRADE) {
            network->GetTradeStatus(&status);
            network->GetTradeServer(host, port);
        } else {
            network->GetRealMarketStatus(&status);
            network->GetRealMarketServer(host, port);
        }
    }
    const char* name = kind == NET_TRADE ? "交易网关" : "行情网关";
    return name + AddressText(host, port) + StateEnding(status.State);
}

}  // namespace tradeKit
