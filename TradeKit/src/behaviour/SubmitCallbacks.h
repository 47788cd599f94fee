// The behaviour-control pair the library hands to the trader node: the check of every operation
// against the HTTP node's current trading rules (a refusal goes to the error prompt) and the record
// of the stop values of each operation that passed.
#pragma once

#include "qvEngine/trade/TraderTypes.h"

namespace tradeKit {

const SSubmitCallbacks& LibrarySubmitCallbacks();

}  // namespace tradeKit
