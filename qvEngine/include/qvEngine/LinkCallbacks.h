// The callbacks a caller hands the network node for a link it opened: received payloads go to
// OnData (hostLib's feedback entry points), the peer's close or a failure to OnClosed.
#pragma once

#include "qvEngine/session/CommandTypes.h"

// The link was closed by the peer or by a failure; error is the socket error code (0 when none).
using NetClosedCallback = void (*)(int error);

struct SLinkCallbacks {
    NetDataCallback OnData = nullptr;
    NetClosedCallback OnClosed = nullptr;
    // Passed null by every caller; the node ignores them.
    void* Reserved1 = nullptr;
    void* Reserved2 = nullptr;
};
