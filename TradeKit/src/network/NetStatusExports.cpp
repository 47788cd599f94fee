#include "../nodes/Nodes.h"
#include "MarketListOb.h"
#include "NetworkMgr.h"
#include "TradeKit/NetStatus.h"
#include "qvEngine/nodes/qvNetwork.h"

namespace tradeKit {

INetStatusListener::INetStatusListener() = default;
INetStatusListener::INetStatusListener(const INetStatusListener&) = default;
INetStatusListener& INetStatusListener::operator=(const INetStatusListener&) = default;

INetStatusListener::~INetStatusListener() {
    if (NetworkMgr* manager = NetworkMgrIfCreated()) {
        manager->RemoveNetStatusListener(this);
    }
}

void INetStatusListener::OnNetStatusChange(int, int) {}
void INetStatusListener::OnNetDisconnect(int, const std::string&) {}

IBalloonListener::IBalloonListener() = default;
IBalloonListener::IBalloonListener(const IBalloonListener&) = default;
IBalloonListener& IBalloonListener::operator=(const IBalloonListener&) = default;

IBalloonListener::~IBalloonListener() {
    if (NetworkMgr* manager = NetworkMgrIfCreated()) {
        manager->RemoveBalloonListener(this);
    }
}

IServerConnectTestListener::IServerConnectTestListener() = default;
IServerConnectTestListener::IServerConnectTestListener(const IServerConnectTestListener&) = default;
IServerConnectTestListener& IServerConnectTestListener::operator=(
    const IServerConnectTestListener&) = default;
IServerConnectTestListener::~IServerConnectTestListener() = default;

int GetNetStatus(int kind) {
    return TheNetworkMgr().NetStatus(kind);
}

std::string GetNetDescription(int kind) {
    return TheNetworkMgr().NetDescription(kind);
}

void Subscribe4NetStatus(INetStatusListener* listener) {
    TheNetworkMgr().AddNetStatusListener(listener);
}

void Subscribe4Balloon(IBalloonListener* listener) {
    TheNetworkMgr().AddBalloonListener(listener);
}

void Unsubscribe4NetStatus(INetStatusListener* listener) {
    if (NetworkMgr* manager = NetworkMgrIfCreated()) {
        manager->RemoveNetStatusListener(listener);
    }
}

void FetchMarketServerList(IServerConnectTestListener* listener) {
    TheNetworkMgr();
    MarketListOb::Fetch(listener);
}

void ReConnectMarketServer(const SServerAddr& server) {
    TheNetworkMgr();
    if (qvNetwork* network = NetworkNode("ReConnectMarketServer")) {
        network->CloseRealMarket();
        network->ConnectRealMarket(server.Host, server.Port);
    }
}

void StartServerTest(std::vector<SServerAddr>& servers, IServerConnectTestListener* listener) {
    TheNetworkMgr().Tests().Start(servers, listener);
}

void StopServerTest(IServerConnectTestListener*) {
    TheNetworkMgr().Tests().Stop();
}

}  // namespace tradeKit
