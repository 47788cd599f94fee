// What the hub's requests take from the session when they are made: the web session's token, the
// logged-in investor, the public IP address, the log-in user name and the account's mode. The
// node reads them from the user configuration, the network node and the client-base node
// (NodeHubFacts); tests give their own.
#pragma once

#include <string>

struct SHubFacts {
    std::string WebToken;
    int InvestorId = 0;
    std::string PublicIp;
    std::string UserName;
    int AccountMode = 0;  // MODE_LIVE 0, MODE_SIMULATED 1
};

class IHubFacts {
public:
    virtual ~IHubFacts();
    virtual SHubFacts Current() const = 0;
};

// The session's facts as the other nodes hold them now; what is missing reads as empty or 0.
class NodeHubFacts : public IHubFacts {
public:
    SHubFacts Current() const override;
};
