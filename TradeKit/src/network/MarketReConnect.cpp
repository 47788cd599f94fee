#include "MarketReConnect.h"

#include "../nodes/Nodes.h"
#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/nodes/qvNetwork.h"

namespace tradeKit {
namespace {

bool TradeLinkConnected(qvNetwork& network) {
    SLinkStatus status;
    network.GetTradeStatus(&status);
    return status.State == LINKSTATE_CONNECTED;
}

void ReConnectRealMarket(int useLast) {
    if (qvMarket* market = MarketNode("ReConnectRealMarket")) {
        market->ReConnectRealMarket(useLast);
    }
}

}  // namespace

void CMarketReConnect::Start() {
    ++attempts_;
    qvNetwork* network = NetworkNode("real-time market reconnection");
    if (network == nullptr) {
        return;
    }
    network->SendTradeHeartbeat();
    if (TradeLinkConnected(*network)) {
        timer_.Arm(this, delay_.Ms());
    }
}

void CMarketReConnect::OnConnected() {
    timer_.Stop();
    delay_.Reset();
}

void CMarketReConnect::ReconnectNow() {
    timer_.Stop();
    delay_.Reset();
    attempts_ = 0;
    ReConnectRealMarket(0);
}

void CMarketReConnect::OnTimer(unsigned timerId) {
    if (!timer_.Is(timerId)) {
        return;
    }
    timer_.Stop();
    delay_.Grow();
    qvNetwork* network = NetworkNode("real-time market reconnection");
    if (network == nullptr || !TradeLinkConnected(*network)) {
        return;
    }
    if (attempts_ > 1) {
        attempts_ = 0;
        ReConnectRealMarket(0);  // a server chosen by speed test
    } else {
        ReConnectRealMarket(1);  // the last server
    }
}

}  // namespace tradeKit
