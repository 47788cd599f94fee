// Types shared by the nodes that send server commands and the command layer that carries them.
#pragma once

// What a sending operation reports.
enum ECMDRetCode : int {
    CMD_RET_SENT = 1,          // handed to the link
    CMD_RET_DISCONNECTED = 2,  // not sent: no link, or the link refused it
    CMD_RET_REFUSED = 3,       // refused by the pre-submit check; nothing was sent
};

// One whole payload received on a link, as handed to the command layer's feedback entry points.
struct QVBuffer {
    const char* data = nullptr;
    int length = 0;
};

// A link's data callback: one whole payload; the result is ignored.
using NetDataCallback = unsigned (*)(QVBuffer buffer);
