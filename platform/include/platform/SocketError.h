// Socket error codes. The network logic keys on the Windows socket error numbers (10053 starts a
// re-authentication, 10054 is a reset ...), so every socket failure of the kit is reported with
// them: errno values are translated in one table (SocketError.cpp).
#pragma once

enum ESocketError : int {
    WSAEINTR = 10004,
    WSAEBADF = 10009,
    WSAEACCES = 10013,
    WSAEFAULT = 10014,
    WSAEINVAL = 10022,
    WSAEMFILE = 10024,
    WSAEWOULDBLOCK = 10035,
    WSAEINPROGRESS = 10036,
    WSAEALREADY = 10037,
    WSAENOTSOCK = 10038,
    WSAEDESTADDRREQ = 10039,
    WSAEMSGSIZE = 10040,
    WSAEPROTOTYPE = 10041,
    WSAENOPROTOOPT = 10042,
    WSAEPROTONOSUPPORT = 10043,
    WSAEOPNOTSUPP = 10045,
    WSAEAFNOSUPPORT = 10047,
    WSAEADDRINUSE = 10048,
    WSAEADDRNOTAVAIL = 10049,
    WSAENETDOWN = 10050,
    WSAENETUNREACH = 10051,
    WSAENETRESET = 10052,
    WSAECONNABORTED = 10053,
    WSAECONNRESET = 10054,
    WSAENOBUFS = 10055,
    WSAEISCONN = 10056,
    WSAENOTCONN = 10057,
    WSAESHUTDOWN = 10058,
    WSAETIMEDOUT = 10060,
    WSAECONNREFUSED = 10061,
    WSAEHOSTDOWN = 10064,
    WSAEHOSTUNREACH = 10065,
    // Host-name look-up failures.
    WSAHOST_NOT_FOUND = 11001,
    WSATRY_AGAIN = 11002,
    WSANO_RECOVERY = 11003,
    WSANO_DATA = 11004,
};

namespace platform {

// An errno value that has no Windows counterpart is reported as this base plus the errno, so that
// it stays recognisable in a log ("未知错误:20xxx") and never collides with a Windows code.
constexpr int kUnmappedErrnoBase = 20000;

// Where the error happened. ETIMEDOUT means "no answer to the connection attempt" while
// connecting (10060), but on an established connection it means the kernel gave up on
// unacknowledged data (TCP_USER_TIMEOUT, retransmissions), which Windows reports as an aborted
// connection (10053): the trade link's owner re-authenticates on exactly that code.
enum class ESocketPhase { Connecting, Established };

// The Windows code of an errno value (0 for 0).
int SocketErrorFromErrno(int errnoValue, ESocketPhase phase = ESocketPhase::Connecting);

// The Windows code of a getaddrinfo() result (0 for success); savedErrno is errno right after
// the call (read for EAI_SYSTEM).
int SocketErrorFromLookup(int lookupResult, int savedErrno);

// The code of the calling thread's last failing kit call (WSAGetLastError's counterpart).
int GetLastSocketError();
void SetLastSocketError(int code);

}  // namespace platform
