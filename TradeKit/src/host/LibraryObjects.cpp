#include "LibraryObjects.h"

namespace tradeKit {

void DestroyLibraryObjects() {
    // The session first: its attempt may still be a user of the authentication link.
    DestroyLoginSession();
    DestroyNetworkMgr();
    DestroyRTMarketStub();
    DestroyStrategyBusiness();
}

}  // namespace tradeKit
