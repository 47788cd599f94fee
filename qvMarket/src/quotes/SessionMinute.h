// The minute a traded tick counts in when it lies just outside a trading session: a trade in the
// minute before a session opens belongs to the session's first minute, one up to four minutes
// after a session closes to its last minute. The market node keeps a cursor per instrument code
// that remembers the session of the last in-session minute seen.
#pragma once

#include <cstdint>
#include <vector>

#include "qvEngine/records/SessionTimes.h"

namespace market {

struct SSessionCursor {
    std::vector<qvEngine::STradeSession> Sessions;  // read at the code's first stored tick and
                                                    // whenever the trading signals change
    int64_t LastMinute = 0;
    int Index = 0;
};

// The start of the minute of `time` (seconds).
inline int64_t MinuteStart(int64_t time) {
    const int64_t r = time % 60;
    return time - (r < 0 ? r + 60 : r);
}

// AssignBarTime answers 0 at once, and leaves its cursor as it was, for an untraded tick, for one
// in the minute a cursor whose last minute is `lastMinute` placed last (0: none) and for every tick
// of a cursor without sessions. A caller that keeps what CursorMinute says of the cursor can tell
// without reading the cursor (while nobody else changes it).
inline constexpr int64_t kNoSessions = -1;  // never the start of a minute
inline bool PlacedAtOnce(int64_t lastMinute, int64_t time, uint32_t volume, uint32_t volumeDelta) {
    return volume == 0 || volumeDelta == 0 || lastMinute == kNoSessions ||
           (lastMinute != 0 && lastMinute == MinuteStart(time));
}

// What PlacedAtOnce needs to know of a cursor: its last minute, or kNoSessions.
inline int64_t CursorMinute(const SSessionCursor& cursor) {
    return cursor.Sessions.empty() ? kNoSessions : cursor.LastMinute;
}

// The BarTime of a tick at `time` (seconds, read as UTC) that traded `volumeDelta` of cumulative
// `volume`: 0 (its own minute) for an untraded tick or one inside a session, else the minute it is
// moved to. Ranges of hour:minute run over midnight when their end is before their start; a gap
// between two sessions that meet (one ends at the minute the next starts) is empty.
int64_t AssignBarTime(SSessionCursor& cursor, int64_t time, uint32_t volume, uint32_t volumeDelta);

}  // namespace market
