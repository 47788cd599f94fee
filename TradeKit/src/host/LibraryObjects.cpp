#include "LibraryObjects.h"

#include <memory>

#include "../login/LoginSession.h"
#include "../market/RTMarketStub.h"
#include "../network/NetworkMgr.h"
#include "../strategies/StrategyBusiness.h"
#include "Nodes.h"
#include "qvEngine/nodes/qvMarket.h"

namespace tradeKit {
namespace {

struct LibraryObjects {
    std::unique_ptr<LoginSession> login;
    std::unique_ptr<NetworkMgr> network;
    std::unique_ptr<RTMarketStub> market;
    std::unique_ptr<StrategyBusiness> strategy;
};

LibraryObjects& Objects() {
    static LibraryObjects objects;
    return objects;
}

}  // namespace

NetworkMgr& TheNetworkMgr() {
    auto& network = Objects().network;
    if (!network) {
        network = std::make_unique<NetworkMgr>();
    }
    return *network;
}

LoginSession& TheLoginSession() {
    auto& login = Objects().login;
    if (!login) {
        login = std::make_unique<LoginSession>();
    }
    return *login;
}

RTMarketStub& TheRTMarketStub() {
    auto& market = Objects().market;
    if (!market) {
        market = std::make_unique<RTMarketStub>();
    }
    return *market;
}

NetworkMgr* NetworkMgrIfCreated() {
    return Objects().network.get();
}

LoginSession* LoginSessionIfCreated() {
    return Objects().login.get();
}

RTMarketStub* RTMarketStubIfCreated() {
    return Objects().market.get();
}

void CreateStrategyBusiness() {
    auto& strategy = Objects().strategy;
    if (!strategy) {
        strategy = std::make_unique<StrategyBusiness>();
        strategy->Register();
    }
}

StrategyBusiness* StrategyBusinessIfCreated() {
    return Objects().strategy.get();
}

void DestroyLibraryObjects() {
    // The session first: its attempt may still be a user of the authentication link.
    Objects().login.reset();
    Objects().network.reset();
    // It leaves the trader node and the dispatcher; its subscriptions go with it.
    Objects().market.reset();
    if (auto& strategy = Objects().strategy) {
        if (qvMarket* market = qvGetNode<qvMarket>(NODE_MARKET)) {
            market->RemoveRealTimeMarketsObserver(strategy.get());
        }
        strategy.reset();
    }
}

}  // namespace tradeKit
