// The node numbers under which plug-in modules register their nodes.
#pragma once

#include <cstdint>

enum CoreNodeType : int32_t {
    NODE_NETWORK = 1,
    NODE_CLIENT_BASE = 2,
    NODE_TRADER = 3,
    NODE_MARKET = 4,
    NODE_TIME = 5,
    NODE_ADMIN = 6,
    // 7 has no interface and no name; it keeps its place in the start and stop orders.
    NODE_SCRIPT = 8,
    NODE_CLIENT_MISC = 9,
    NODE_STRATEGY = 10,
    NODE_HTTP_SERVICE = 11,
};
