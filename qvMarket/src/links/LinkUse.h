// A command's registration as a user of the link it travels on: joined once, left once, and left
// as soon as the command can no longer hear from that link (not sent, answered, ended unanswered),
// not only when it is destroyed: a finished member of a grouped command lives on until the whole
// group ends, and must not keep its link open meanwhile.
#pragma once

#include "qvEngine/PnPNetUser.h"

namespace market {

class CLinkUse {
public:
    enum ELink {
        kAuthenLink,  // the client-base node's authentication link
        kMarketLink,  // the market node's market-server link
    };

    CLinkUse(IPnPNetUser& user, ELink link) : user_(user), link_(link) {}
    ~CLinkUse() { Leave(); }
    CLinkUse(const CLinkUse&) = delete;
    CLinkUse& operator=(const CLinkUse&) = delete;

    // Registers the user unless it joined before.
    void Join();
    // Unregisters the user when it is registered.
    void Leave();
    bool Joined() const { return joined_; }

private:
    IPnPNetUser& user_;
    ELink link_;
    bool joined_ = false;
    bool done_ = false;
};

}  // namespace market
