// What the market node keeps for its quote decoder: the instrument-number index, the session
// cursors per instrument code, the quotes-updated message, the bound of the pending list and the
// market log lines of the current burst. Guarded by the node's data lock.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "InstrumentIndex.h"
#include "SessionMinute.h"
#include "TickMessage.h"
#include "qvEngine/market/MarketInfo.h"

namespace market {

struct CTickStore {
    CTickStore(const InstrumentMap& subscribed, const InstrumentMap& all)
        : Index(subscribed, all) {}

    // Real-time ticks that may wait at once: beyond it, a code's newest tick takes the place of
    // its pending one (which then holds about one tick per instrument more).
    static constexpr size_t kMaxPendingTicks = 50000;
    size_t MaxPendingTicks = kMaxPendingTicks;  // lowered by tests

    CInstrumentIndex Index;
    std::unordered_map<std::string, SSessionCursor> Cursors;  // never dropped
    // The quotes-updated message: later ticks join the waiting list in order and need no message
    // of their own until NotifyRealTimeMarkets takes it.
    CTickMessage Message;
    // Once the pending list is full: the place of each code's last real-time tick in it.
    std::unordered_map<std::string, size_t> PendingAt;
    bool PendingIndexed = false;  // PendingAt was built for the list now pending
    uint64_t Replaced = 0;  // pending ticks replaced by a newer tick of their code since taken
    // Market log lines of a burst of quotes, written together (one write instead of one a line)
    // once kLogBatch have gathered, at the end of the main loop's round (a task posted with the
    // first line), when the pending ticks are taken and when the node goes. The strings are
    // reused.
    static constexpr size_t kLogBatch = 64;
    std::vector<std::string> LogLines;
    size_t LogLineCount = 0;
    bool LogFlushPosted = false;
};

}  // namespace market
