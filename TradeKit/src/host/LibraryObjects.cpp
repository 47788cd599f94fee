#include "LibraryObjects.h"

#include <memory>

#include "../login/LoginSession.h"
#include "../network/NetworkMgr.h"

namespace tradeKit {
namespace {

struct LibraryObjects {
    std::unique_ptr<LoginSession> login;
    std::unique_ptr<NetworkMgr> network;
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

NetworkMgr& CreateNetworkMgrOn(qvEngine::MessageMgr& dispatcher) {
    auto& network = Objects().network;
    if (!network) {
        network = std::make_unique<NetworkMgr>(dispatcher);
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

NetworkMgr* NetworkMgrIfCreated() {
    return Objects().network.get();
}

LoginSession* LoginSessionIfCreated() {
    return Objects().login.get();
}

void DestroyLibraryObjects() {
    // The session first: its attempt may still be a user of the authentication link.
    Objects().login.reset();
    Objects().network.reset();
}

}  // namespace tradeKit
