// What the trading library does on the quotes-updated message: under the market node's data lock,
// apply the pending ticks and hand them to the real-time observers.
#pragma once

#include "qvEngine/nodes/qvMarket.h"

namespace market::test {

inline void ConsumePendingTicks(qvMarket& node) {
    node.Lock(-1);
    node.ApplyMarketInfos();
    node.NotifyRealTimeMarkets();
    node.Unlock();
}

}  // namespace market::test
