// The real-time link requests, handed to the network node.
#include <algorithm>

#include "MarketNode.h"
#include "links/MarketDownLink.h"
#include "links/MarketPnPNetServer.h"
#include "links/RealMarketLogin.h"
#include "qvEngine/nodes/qvNetwork.h"

void qvMarketImpl::SendRealMarketCmd(int code, const std::set<std::string>& codes) {
    qvNetwork* network = Network();
    if (network == nullptr) {
        return;
    }
    SRealMarketCmd cmd;
    cmd.Code = code;
    for (const std::string& c : codes) {
        if (!c.empty()) {
            cmd.Items.insert(c);
        }
    }
    network->SendRealMarketCmd(&cmd);
}

void qvMarketImpl::ReConnectRealMarket(int useLast) {
    qvNetwork* network = Network();
    if (network == nullptr || Network_HasMarketServer() == 0) {
        return;
    }
    std::string host;
    int port = 0;
    network->GetRealMarketServer(&host, &port);
    if (useLast != 0 && !host.empty()) {
        network->ConnectRealMarket(host, port);
        return;
    }
    realtime_login_->Start(network);
}

void qvMarketImpl::DisconnectRealMarket() {
    SendRealMarketCmd(RM_CLOSE, {});
}

void qvMarketImpl::SubscribeMarket(const std::set<std::string>& codes) {
    if (std::any_of(codes.begin(), codes.end(), [](const std::string& c) { return !c.empty(); })) {
        SendRealMarketCmd(RM_SUB, codes);
    }
}

void qvMarketImpl::UnSubscribeMarket(const std::set<std::string>& codes) {
    if (std::any_of(codes.begin(), codes.end(), [](const std::string& c) { return !c.empty(); })) {
        SendRealMarketCmd(RM_UNSUB, codes);
    }
}

void qvMarketImpl::UnSubscribeAllMarket() {
    SendRealMarketCmd(RM_UNSUB, {});
}

void qvMarketImpl::SubscribeMinMarket() {
    SendRealMarketCmd(RM_SUB_MIN, {});
}

void qvMarketImpl::UnSubscribeMinMarket() {
    SendRealMarketCmd(RM_UNSUB_MIN, {});
}

int qvMarketImpl::GetRealMarketSubscriptions(RealMarketCodes& out) {
    qvNetwork* network = Network();
    if (network == nullptr) {
        out.clear();
        return 0;
    }
    return network->GetRealMarketSubscriptions(out);
}

int qvMarketImpl::AddMarketUser(IPnPNetUser* user) {
    return market_server_->AddUser(Network(), user);
}

int qvMarketImpl::RemoveMarketUser(IPnPNetUser* user) {
    return market_server_->RemoveUser(Network(), user);
}

int qvMarketImpl::AddMarketDownUser(IPnPNetUser* user) {
    return market_down_->AddUser(Network(), user);
}

int qvMarketImpl::RemoveMarketDownUser(IPnPNetUser* user) {
    return market_down_->RemoveUser(Network(), user);
}
