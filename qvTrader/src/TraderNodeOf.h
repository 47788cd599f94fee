// The trader node as the core has it (nullptr while none is added), for commands that change its
// stores when their answer comes.
#pragma once

#include "qvEngine/nodes/qvTrader.h"
#include "qvEngine/qvCore.h"

namespace qvtrader::node_access {

inline qvTrader* Trader() {
    return qvGetNode<qvTrader>(NODE_TRADER);
}

}  // namespace qvtrader::node_access
