// The session minute of traded ticks that fall just outside a trading session.
#include <gtest/gtest.h>

#include "quotes/SessionMinute.h"

namespace market::test {
namespace {

constexpr int64_t kDay = 1709596800;  // 2024-03-05 00:00:00

int64_t At(int h, int m, int s = 0) {
    return kDay + h * 3600 + m * 60 + s;
}

using SessionList = std::vector<qvEngine::STradeSession>;

const SessionList kDaySessions = {{9, 0, 10, 15}, {10, 30, 11, 30}, {13, 30, 15, 0}};

struct SCase {
    const char* Name;
    SessionList Sessions;
    int64_t Time;
    int64_t BarTime;
};

TEST(SessionMinute, TicksOutsideASessionMoveToItsEdgeMinute) {
    const SCase cases[] = {
        {"inside", kDaySessions, At(9, 45, 10), 0},
        {"minute before the open", kDaySessions, At(10, 29, 30), At(10, 30)},
        {"two minutes before the open", kDaySessions, At(10, 28, 59), 0},
        {"two minutes after the close", kDaySessions, At(10, 17, 10), At(10, 14)},
        {"five minutes after the close", kDaySessions, At(10, 20, 0), 0},
        {"after the day's close", kDaySessions, At(15, 3, 0), At(14, 59)},
        {"minute before the first open", kDaySessions, At(8, 59, 59), At(9, 0)},
        {"night session after midnight", {{21, 0, 2, 30}, {9, 0, 10, 15}}, At(0, 15), 0},
        {"night session's close", {{21, 0, 2, 30}, {9, 0, 10, 15}}, At(2, 31), At(2, 29)},
        // Sessions that meet leave no gap: the next session's minutes stay their own.
        {"sessions that meet", {{9, 0, 10, 15}, {10, 15, 11, 30}}, At(10, 16), 0},
        {"sessions that meet, later", {{9, 0, 10, 15}, {10, 15, 11, 30}}, At(10, 18), 0},
        {"no sessions", {}, At(10, 17), 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SSessionCursor cursor;
        cursor.Sessions = c.Sessions;
        EXPECT_EQ(AssignBarTime(cursor, c.Time, 100, 5), c.BarTime);
    }
}

TEST(SessionMinute, UntradedTicksAreNeverMoved) {
    SSessionCursor cursor;
    cursor.Sessions = kDaySessions;
    EXPECT_EQ(AssignBarTime(cursor, At(10, 29, 30), 100, 0), 0);
    EXPECT_EQ(AssignBarTime(cursor, At(10, 29, 30), 0, 0), 0);
    EXPECT_EQ(cursor.LastMinute, 0);
    EXPECT_EQ(cursor.Index, 0);
}

TEST(SessionMinute, TheCursorFollowsTheSessions) {
    SSessionCursor cursor;
    cursor.Sessions = kDaySessions;
    EXPECT_EQ(AssignBarTime(cursor, At(13, 45, 5), 100, 1), 0);
    EXPECT_EQ(cursor.Index, 2);
    EXPECT_EQ(cursor.LastMinute, At(13, 45));
    // Within the remembered minute nothing is looked at again.
    EXPECT_EQ(AssignBarTime(cursor, At(13, 45, 50), 100, 1), 0);
    // The next session's first minute moves the cursor on.
    cursor.Index = 1;
    EXPECT_EQ(AssignBarTime(cursor, At(13, 30, 1), 100, 1), 0);
    EXPECT_EQ(cursor.Index, 2);
    EXPECT_EQ(cursor.LastMinute, At(13, 30));
    // Outside every session the cursor stays.
    EXPECT_EQ(AssignBarTime(cursor, At(15, 2, 0), 100, 1), At(14, 59));
    EXPECT_EQ(cursor.Index, 2);
    EXPECT_EQ(cursor.LastMinute, At(13, 30));
    // A cursor out of range is found again by the scan.
    cursor.Index = 9;
    EXPECT_EQ(AssignBarTime(cursor, At(9, 1), 100, 1), 0);
    EXPECT_EQ(cursor.Index, 0);
}

}  // namespace
}  // namespace market::test
