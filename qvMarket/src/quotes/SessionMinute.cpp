#include "SessionMinute.h"

namespace market {

namespace {

constexpr int64_t kDay = 86400;
constexpr int64_t kLastMinuteOfDay = kDay - 60;

int64_t FloorMod(int64_t a, int64_t b) {
    const int64_t r = a % b;
    return r < 0 ? r + b : r;
}

int64_t Start(const qvEngine::STradeSession& s) {
    return int64_t{s.startHour} * 3600 + int64_t{s.startMinute} * 60;
}

int64_t End(const qvEngine::STradeSession& s) {
    return int64_t{s.endHour} * 3600 + int64_t{s.endMinute} * 60;
}

// p in [a, b), over midnight when b is not after a: a session whose start and end read alike
// spans the whole day.
bool InSession(int64_t a, int64_t b, int64_t p) {
    if (a < b) {
        return a <= p && p < b;
    }
    return (a <= p && p <= kLastMinuteOfDay) || (0 <= p && p < b);
}

// p in the gap [a, b) between two sessions: empty when they meet.
bool InGap(int64_t a, int64_t b, int64_t p) {
    return a != b && InSession(a, b, p);
}

// A tick at minute m (p of the day) between session q and the next session r.
int64_t Place(const qvEngine::STradeSession& q,
              const qvEngine::STradeSession& r,
              int64_t m,
              int64_t p) {
    const int64_t d = FloorMod(Start(r) - p, kDay);
    if (d < 120) {
        return m + d;
    }
    const int64_t e = FloorMod(p - End(q), kDay);
    if (e < 300) {
        return m - e - 60;
    }
    return 0;
}

// After session i (not the last): a minute in the gap to the next session is placed, the next
// session's first minute moves the cursor on. False when neither applies.
bool AfterSession(SSessionCursor& cursor, int i, int64_t m, int64_t p, int64_t* barTime) {
    const std::vector<qvEngine::STradeSession>& s = cursor.Sessions;
    if (InGap(End(s[i]), Start(s[i + 1]), p)) {
        *barTime = Place(s[i], s[i + 1], m, p);
        return true;
    }
    if (p == Start(s[i + 1])) {
        cursor.Index = i + 1;
        cursor.LastMinute = m;
        *barTime = 0;
        return true;
    }
    return false;
}

}  // namespace

int64_t AssignBarTime(SSessionCursor& cursor, int64_t time, uint32_t volume, uint32_t volumeDelta) {
    if (PlacedAtOnce(CursorMinute(cursor), time, volume, volumeDelta)) {
        return 0;
    }
    const int64_t m = MinuteStart(time);
    const int64_t p = FloorMod(m, kDay);
    const std::vector<qvEngine::STradeSession>& s = cursor.Sessions;
    const int n = static_cast<int>(s.size());
    int64_t barTime = 0;
    // The session of the cursor and the gap after it first, then every session in order.
    const int at = cursor.Index;
    if (at >= 0 && at < n) {
        if (InSession(Start(s[at]), End(s[at]), p)) {
            return 0;
        }
        if (at + 1 < n && AfterSession(cursor, at, m, p, &barTime)) {
            return barTime;
        }
    }
    for (int i = 0; i < n; ++i) {
        if (InSession(Start(s[i]), End(s[i]), p)) {
            cursor.Index = i;
            cursor.LastMinute = m;
            return 0;
        }
        if (i + 1 == n) {
            return Place(s[n - 1], s[0], m, p);  // after the last session, before the first
        }
        if (AfterSession(cursor, i, m, p, &barTime)) {
            return barTime;
        }
    }
    return 0;
}

}  // namespace market
