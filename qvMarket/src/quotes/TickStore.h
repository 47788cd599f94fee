// What the market node keeps for its quote decoder: the instrument-number index, the session
// cursors per instrument code, whether a quotes-updated message waits, and the buffers reused for
// every tick. Guarded by the node's data lock.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "InstrumentIndex.h"
#include "SessionMinute.h"
#include "qvEngine/market/MarketInfo.h"

namespace market {

struct CTickStore {
    CTickStore(const InstrumentMap& subscribed, const InstrumentMap& all)
        : Index(subscribed, all) {}

    CInstrumentIndex Index;
    std::unordered_map<std::string, SSessionCursor> Cursors;  // never dropped
    // A quotes-updated message was posted and its handler has not yet taken the pending ticks
    // (NotifyRealTimeMarkets clears it): later ticks join the same pending list in order and need
    // no message of their own.
    bool TickMessagePending = false;
    std::vector<qvEngine::RefPtr<SMarketInfo>> Batch;  // one call's ticks, emptied after each
    std::string LogLine;
};

}  // namespace market
