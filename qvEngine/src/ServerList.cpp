#include "qvEngine/ServerList.h"

#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/qvCore.h"

namespace {

SServerList* NetworkServerList() {
    qvCore* core = qvCore::Instance();
    auto* network = core ? static_cast<qvNetwork*>(core->GetNode(NODE_NETWORK)) : nullptr;
    return network ? network->GetServerList() : nullptr;
}

}  // namespace

int Network_HasMarketServer() {
    SServerList* list = NetworkServerList();
    return list && !list->Market.empty() ? 1 : 0;
}

int Network_HasMarketDownServer() {
    SServerList* list = NetworkServerList();
    return list && !list->MarketDown.empty() ? 1 : 0;
}
