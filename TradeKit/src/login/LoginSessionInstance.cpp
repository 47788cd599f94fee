#include <memory>

#include "LoginSession.h"

namespace tradeKit {
namespace {

std::unique_ptr<LoginSession>& Instance() {
    static std::unique_ptr<LoginSession> session;
    return session;
}

}  // namespace

LoginSession& TheLoginSession() {
    if (!Instance()) {
        Instance() = std::make_unique<LoginSession>();
    }
    return *Instance();
}

LoginSession* LoginSessionIfCreated() {
    return Instance().get();
}

void DestroyLoginSession() {
    Instance().reset();
}

}  // namespace tradeKit
