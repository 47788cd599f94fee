// The address of a server, as the server tests report it.
#pragma once

#include <string>

#include "TradeKit/records/Export.h"

namespace tradeKit {

struct TRADEKIT_EXPORT SServerAddr {
    std::string Host;
    int Port = 0;

    SServerAddr();
    SServerAddr(const SServerAddr&);
    SServerAddr& operator=(const SServerAddr&);
    ~SServerAddr();
};

}  // namespace tradeKit
