#include "WantedInstruments.h"

#include "../market/RTMarketStub.h"

namespace tradeKit {

void ResendWantedInstruments() {
    TheRTMarketStub().ResubscribeAll();
}

}  // namespace tradeKit
