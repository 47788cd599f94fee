// The behaviour-control pair the library hands to the trader node. Until the trading rules are
// checked here, every order passes and records nothing, as with the rules switched off.
#pragma once

#include "qvEngine/trade/TraderTypes.h"

namespace tradeKit {

const SSubmitCallbacks& LibrarySubmitCallbacks();

}  // namespace tradeKit
