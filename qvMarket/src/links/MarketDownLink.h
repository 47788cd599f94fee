// The market-download link, opened on demand like the market-server link but always to the first
// download server, without a speed test. When it closes by itself, every live user is told.
// Main thread only.
#pragma once

#include "links/LinkUsers.h"

class qvNetwork;

namespace market {

class MarketDownLink {
public:
    // Registers the user and connects the link when it is closed. 1 when the link is afterwards
    // connected or connecting, else 0; 0 without download servers or for a null user, which is
    // then not registered.
    int AddUser(qvNetwork* network, IPnPNetUser* user);
    // Removes the user; the link is closed once no live user is left. 1.
    int RemoveUser(qvNetwork* network, IPnPNetUser* user);
    // The link closed by the peer or a failure: each live user hears OnLinkClosed once, in the
    // order they came, then the set is empty.
    void OnLinkClosed(int error);

    bool HasUser(IPnPNetUser& user) const { return users_.Contains(user); }

private:
    CLinkUsers users_;
};

// The close handler handed to the network node for the market-download link.
void MarketDownLinkClosed(int error);

}  // namespace market
