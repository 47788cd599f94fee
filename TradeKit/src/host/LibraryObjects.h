// The library's own long-lived objects, each kept by its room (the log-in session, the network
// manager, the keeper of quote subscriptions, the strategy object): ExitModule destroys them all
// before the nodes are released, so that no timer or observer of the library outlives the modules.
#pragma once

#include "../login/LoginSession.h"
#include "../market/RTMarketStub.h"
#include "../network/NetworkMgr.h"
#include "../strategies/StrategyBusiness.h"

namespace tradeKit {

// Destroys them: the log-in attempt retires, every timer stops, every registration is removed.
void DestroyLibraryObjects();

}  // namespace tradeKit
