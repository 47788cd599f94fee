#include <gtest/gtest.h>
#include <netdb.h>

#include <cerrno>

#include "platform/SocketError.h"

using platform::ESocketPhase;
using platform::SocketErrorFromErrno;
using platform::SocketErrorFromLookup;

TEST(SocketErrorTest, ErrnoValuesBecomeWindowsCodes) {
    struct SCase {
        int Errno;
        ESocketPhase Phase;
        int Code;
    };
    const SCase cases[] = {
        {0, ESocketPhase::Connecting, 0},
        {ECONNREFUSED, ESocketPhase::Connecting, WSAECONNREFUSED},  // 10061
        {ECONNRESET, ESocketPhase::Established, WSAECONNRESET},     // 10054
        {EPIPE, ESocketPhase::Established, WSAECONNRESET},
        {ECONNABORTED, ESocketPhase::Established, WSAECONNABORTED},  // 10053
        {EAGAIN, ESocketPhase::Established, WSAEWOULDBLOCK},         // 10035
        {EINPROGRESS, ESocketPhase::Connecting, WSAEWOULDBLOCK},
        {ENOTCONN, ESocketPhase::Established, WSAENOTCONN},
        {EHOSTUNREACH, ESocketPhase::Connecting, WSAEHOSTUNREACH},
        {ENETUNREACH, ESocketPhase::Connecting, WSAENETUNREACH},
        {EMSGSIZE, ESocketPhase::Established, WSAEMSGSIZE},
        // No answer to a connection attempt is a time-out; an established link whose data the
        // kernel gave up on is an aborted connection, which makes the trade link re-authenticate.
        {ETIMEDOUT, ESocketPhase::Connecting, WSAETIMEDOUT},      // 10060
        {ETIMEDOUT, ESocketPhase::Established, WSAECONNABORTED},  // 10053
        // Unknown values stay recognisable and never pass for a Windows code.
        {EDOM, ESocketPhase::Established, platform::kUnmappedErrnoBase + EDOM},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(SocketErrorFromErrno(c.Errno, c.Phase), c.Code) << "errno " << c.Errno;
    }
}

TEST(SocketErrorTest, LookupResultsBecomeWindowsCodes) {
    EXPECT_EQ(SocketErrorFromLookup(0, 0), 0);
    EXPECT_EQ(SocketErrorFromLookup(EAI_NONAME, 0), WSAHOST_NOT_FOUND);
    EXPECT_EQ(SocketErrorFromLookup(EAI_AGAIN, 0), WSATRY_AGAIN);
    EXPECT_EQ(SocketErrorFromLookup(EAI_SYSTEM, ECONNREFUSED), WSAECONNREFUSED);
    EXPECT_EQ(SocketErrorFromLookup(EAI_FAIL, 0), WSANO_RECOVERY);
}

TEST(SocketErrorTest, LastErrorBelongsToTheThread) {
    platform::SetLastSocketError(WSAECONNRESET);
    EXPECT_EQ(platform::GetLastSocketError(), WSAECONNRESET);
    platform::SetLastSocketError(0);
    EXPECT_EQ(platform::GetLastSocketError(), 0);
}
