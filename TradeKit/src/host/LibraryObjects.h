// The library's own long-lived objects: created on first use, destroyed by ExitModule (before the
// nodes are released, so that no timer or observer of the library outlives the modules).
#pragma once

namespace tradeKit {

class LoginSession;
class NetworkMgr;
class RTMarketStub;
class StrategyBusiness;

NetworkMgr& TheNetworkMgr();
LoginSession& TheLoginSession();
// The keeper of quote subscriptions (the network manager has it send everything again when the
// real-time link connects).
RTMarketStub& TheRTMarketStub();
// The objects when they exist, else null (nothing is created).
NetworkMgr* NetworkMgrIfCreated();
LoginSession* LoginSessionIfCreated();
RTMarketStub* RTMarketStubIfCreated();

// Creates the strategy object when it does not exist and registers it with the nodes (InitModule).
void CreateStrategyBusiness();
StrategyBusiness* StrategyBusinessIfCreated();

// Destroys them: the log-in attempt retires, every timer stops, every registration is removed.
void DestroyLibraryObjects();

}  // namespace tradeKit
