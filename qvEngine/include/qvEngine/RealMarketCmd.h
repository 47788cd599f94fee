// A request for the real-time market link, handed to the network node
// (qvNetwork::SendRealMarketCmd) and by it to the link.
#pragma once

#include <set>
#include <string>

enum ERealMarketCmd : int {
    RM_CONNECT = 200,
    RM_CLOSE = 201,
    RM_PING = 202,
    RM_SUB = 203,
    RM_UNSUB = 204,
    RM_SUB_MIN = 205,
    RM_UNSUB_MIN = 206,
};

// Instrument codes, ordered; also the type of the network node's subscription collection.
using RealMarketCodes = std::set<std::string>;

struct SRealMarketCmd {
    int Code = 0;           // an ERealMarketCmd
    RealMarketCodes Items;  // RM_SUB and RM_UNSUB only
};
