// What the hub's requests take from the session when they are made: the web session's token, the
// logged-in investor, the public IP address, the log-in user name and the account's mode, and for
// the session requests the log-in password and the client access key. The node reads them from
// the user configuration, the network node, the client-base node and the deployment settings
// (NodeHubFacts); tests give their own.
#pragma once

#include <string>

struct SHubFacts {
    std::string WebToken;
    int InvestorId = 0;
    std::string PublicIp;
    std::string UserName;
    int AccountMode = 0;    // MODE_LIVE 0, MODE_SIMULATED 1
    std::string Password;   // the log-in password (sent by 1002 and 1003 only)
    std::string VendorKey;  // the client access key ("vendor_key" of 1002 and 1003)
};

class IHubFacts {
public:
    virtual ~IHubFacts();
    virtual SHubFacts Current() const = 0;
};

// The session's facts as the other nodes hold them now; what is missing reads as empty or 0. The
// access key is the deployment's admin_access_key when it sets one, else its client_token (the
// value the authentication sends with the company code); the settings are read once.
class NodeHubFacts : public IHubFacts {
public:
    SHubFacts Current() const override;

private:
    mutable bool keyRead_ = false;
    mutable std::string vendorKey_;
};
