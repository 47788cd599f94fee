#include "platform/SocketError.h"

#include <netdb.h>

#include <cerrno>

namespace platform {
namespace {

struct SErrnoRow {
    int Errno;
    int Connecting;   // code while a connection is being made (and for every other socket call)
    int Established;  // code once the connection stands
};

// The one errno table of the kit.
constexpr SErrnoRow kErrnoTable[] = {
    {EINTR, WSAEINTR, WSAEINTR},
    {EBADF, WSAENOTSOCK, WSAENOTSOCK},
    {ENOTSOCK, WSAENOTSOCK, WSAENOTSOCK},
    {EACCES, WSAEACCES, WSAEACCES},
    {EPERM, WSAEACCES, WSAEACCES},
    {EFAULT, WSAEFAULT, WSAEFAULT},
    {EINVAL, WSAEINVAL, WSAEINVAL},
    {EMFILE, WSAEMFILE, WSAEMFILE},
    {ENFILE, WSAEMFILE, WSAEMFILE},
    {EAGAIN, WSAEWOULDBLOCK, WSAEWOULDBLOCK},
    // A non-blocking connect under way: Windows says "would block" for it.
    {EINPROGRESS, WSAEWOULDBLOCK, WSAEWOULDBLOCK},
    {EALREADY, WSAEALREADY, WSAEALREADY},
    {EDESTADDRREQ, WSAEDESTADDRREQ, WSAEDESTADDRREQ},
    {EMSGSIZE, WSAEMSGSIZE, WSAEMSGSIZE},
    {EPROTOTYPE, WSAEPROTOTYPE, WSAEPROTOTYPE},
    {ENOPROTOOPT, WSAENOPROTOOPT, WSAENOPROTOOPT},
    {EPROTONOSUPPORT, WSAEPROTONOSUPPORT, WSAEPROTONOSUPPORT},
    {EOPNOTSUPP, WSAEOPNOTSUPP, WSAEOPNOTSUPP},
    {EAFNOSUPPORT, WSAEAFNOSUPPORT, WSAEAFNOSUPPORT},
    {EADDRINUSE, WSAEADDRINUSE, WSAEADDRINUSE},
    {EADDRNOTAVAIL, WSAEADDRNOTAVAIL, WSAEADDRNOTAVAIL},
    {ENETDOWN, WSAENETDOWN, WSAENETDOWN},
    {ENETUNREACH, WSAENETUNREACH, WSAENETUNREACH},
    {ENETRESET, WSAENETRESET, WSAENETRESET},
    {ECONNABORTED, WSAECONNABORTED, WSAECONNABORTED},
    {ECONNRESET, WSAECONNRESET, WSAECONNRESET},
    // Writing after the peer reset or closed the connection.
    {EPIPE, WSAECONNRESET, WSAECONNRESET},
    {ENOBUFS, WSAENOBUFS, WSAENOBUFS},
    {ENOMEM, WSAENOBUFS, WSAENOBUFS},
    {EISCONN, WSAEISCONN, WSAEISCONN},
    {ENOTCONN, WSAENOTCONN, WSAENOTCONN},
    {ESHUTDOWN, WSAESHUTDOWN, WSAESHUTDOWN},
    {ETIMEDOUT, WSAETIMEDOUT, WSAECONNABORTED},
    {ECONNREFUSED, WSAECONNREFUSED, WSAECONNREFUSED},
    {EHOSTDOWN, WSAEHOSTDOWN, WSAEHOSTDOWN},
    {EHOSTUNREACH, WSAEHOSTUNREACH, WSAEHOSTUNREACH},
};

thread_local int t_last_error = 0;

}  // namespace

int SocketErrorFromErrno(int errnoValue, ESocketPhase phase) {
    if (errnoValue == 0) {
        return 0;
    }
    for (const SErrnoRow& row : kErrnoTable) {
        if (row.Errno == errnoValue) {
            return phase == ESocketPhase::Established ? row.Established : row.Connecting;
        }
    }
    return kUnmappedErrnoBase + errnoValue;
}

int SocketErrorFromLookup(int lookupResult, int savedErrno) {
    switch (lookupResult) {
        case 0:
            return 0;
        case EAI_NONAME:
            return WSAHOST_NOT_FOUND;
        case EAI_AGAIN:
            return WSATRY_AGAIN;
        case EAI_NODATA:
        case EAI_ADDRFAMILY:
            return WSANO_DATA;
        case EAI_MEMORY:
            return WSAENOBUFS;
        case EAI_SYSTEM:
            return savedErrno != 0 ? SocketErrorFromErrno(savedErrno) : WSANO_RECOVERY;
        default:
            return WSANO_RECOVERY;
    }
}

int GetLastSocketError() {
    return t_last_error;
}

void SetLastSocketError(int code) {
    t_last_error = code;
}

}  // namespace platform
