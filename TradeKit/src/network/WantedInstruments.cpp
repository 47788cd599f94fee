#include "WantedInstruments.h"

namespace tradeKit {

void ResendWantedInstruments() {
    // The quote subscriptions of the library are not built yet: nothing is wanted.
}

}  // namespace tradeKit
