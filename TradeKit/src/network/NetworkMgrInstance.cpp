#include <memory>

#include "NetworkMgr.h"

namespace tradeKit {
namespace {

std::unique_ptr<NetworkMgr>& Instance() {
    static std::unique_ptr<NetworkMgr> manager;
    return manager;
}

}  // namespace

NetworkMgr& TheNetworkMgr() {
    if (!Instance()) {
        Instance() = std::make_unique<NetworkMgr>();
    }
    return *Instance();
}

NetworkMgr& CreateNetworkMgrOn(qvEngine::MessageMgr& dispatcher) {
    if (!Instance()) {
        Instance() = std::make_unique<NetworkMgr>(dispatcher);
    }
    return *Instance();
}

NetworkMgr* NetworkMgrIfCreated() {
    return Instance().get();
}

void DestroyNetworkMgr() {
    Instance().reset();
}

}  // namespace tradeKit
