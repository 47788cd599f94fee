#include "NetworkMgr.h"

#include <algorithm>

#include "../host/Nodes.h"
#include "qvEngine/MessageIds.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/nodes/qvTrader.h"

namespace tradeKit {

NetworkMgr::NetworkMgr() {
    qvEngine::MessageMgr::Instance()->Reg(this, MSG_LINK_TRADE);
}

NetworkMgr::~NetworkMgr() {
    StopHeartbeat();
    qvEngine::MessageMgr::Instance()->UnReg(static_cast<qvEngine::MsgObserver*>(this));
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
    heartbeat_timer_ = qvEngine::MessageMgr::Instance()->StartTimer(this, period);
}

void NetworkMgr::StopHeartbeat() {
    if (heartbeat_timer_ != 0) {
        qvEngine::MessageMgr::Instance()->StopTimer(heartbeat_timer_);
        heartbeat_timer_ = 0;
    }
}

int NetworkMgr::OnMessage(unsigned msg, uintptr_t wParam, intptr_t) {
    if (msg == MSG_LINK_TRADE && wParam == LINK_CLOSED) {
        StopHeartbeat();
    }
    return 1;
}

void NetworkMgr::OnTimer(unsigned timerId) {
    if (timerId != heartbeat_timer_) {
        return;
    }
    if (qvNetwork* network = NetworkNode("trade heartbeat")) {
        network->SendTradeHeartbeat();
    }
}

}  // namespace tradeKit
