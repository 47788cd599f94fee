// The real-time market link as the network node sees it: one object per connection, made for the
// node's mode (TCP or UDP), replaced on every connect and deleted when it is closed.
#pragma once

#include <string>

#include "qvEngine/LinkStatus.h"
#include "qvEngine/RealMarketCmd.h"

namespace qvEngine {

class IRealMarketNet {
public:
    IRealMarketNet() = default;
    IRealMarketNet(const IRealMarketNet&) = delete;
    IRealMarketNet& operator=(const IRealMarketNet&) = delete;
    virtual ~IRealMarketNet();

    // Starts the connection and queues the log-in; 0 when it could not start.
    virtual int Connect(const std::string& host, int port) = 0;
    // Closes the socket; state, queue and timers stay.
    virtual void Close() = 0;
    virtual void DoCommand(SRealMarketCmd* cmd) = 0;
    virtual SLinkStatus* GetStatus(SLinkStatus* out) = 0;
};

}  // namespace qvEngine

namespace qvNet {

// The name of a real-time request's wire code in log lines ("SUB", "PING" ...; other codes as
// their decimal number).
std::string RealMarketRequestName(int code);

// Keeps the node's subscription collection up to date with a command about to go to the link:
// RM_SUB adds its codes, RM_UNSUB removes them (all codes when it names none, as the link then
// unsubscribes everything), other commands change nothing.
void ApplyToSubscriptions(const SRealMarketCmd& cmd, RealMarketCodes& subscriptions);

}  // namespace qvNet
