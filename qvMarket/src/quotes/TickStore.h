// What the market node keeps for its quote decoder: the instrument-number index, the session
// cursors per instrument code, the quotes-updated message, the bound of the pending list and the
// market log lines of the current burst. Guarded by the node's data lock.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "InstrumentIndex.h"
#include "QuoteRecord.h"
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
    SQuoteDay Day;  // the action day of the last record read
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

    // Ticks that nobody held any more once their observers had them, for the next quotes: a
    // steady stream allocates no tick. Only plain ticks held by the list alone come back, at most
    // kSpareTicks of them. A tick of NewTick may hold the values of an earlier quote.
    static constexpr size_t kSpareTicks = 4096;
    std::vector<qvEngine::RefPtr<SMarketInfo>> Spare;
    qvEngine::RefPtr<SMarketInfo> NewTick();
    // A tick of NewTick that was not used.
    void Unused(qvEngine::RefPtr<SMarketInfo>&& tick) {
        if (Spare.size() < kSpareTicks) {
            Spare.push_back(std::move(tick));
        }
    }
    // Keeps the ticks of the list that may come back (they leave the list as null).
    void TakeBack(std::vector<qvEngine::RefPtr<SMarketInfo>>& ticks);
};

}  // namespace market
