// One client message pushed by the server (push 115 inside a server notice). The trading-program
// service module makes it and appends it to the client-misc node's list
// (qvClientMisc::GetClientMsgList), which owns it from then on.
#pragma once

#include <cstdint>
#include <string>

#include "qvEngine/RefObj.h"

namespace qvEngine {

struct SClientMsg : public RefObj {
    ~SClientMsg() override;

    uint32_t Time = 0;      // the server clock when the message arrived, seconds
    uint32_t Reserved = 0;  // not set by the maker
    std::string Text;
};

}  // namespace qvEngine
