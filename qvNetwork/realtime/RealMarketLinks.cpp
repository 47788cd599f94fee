#include "realtime/RealMarketLinks.h"

namespace {

// Connect queues the log-in exactly as RM_CONNECT does.
template <typename Link>
int ConnectAndLogIn(Link& link, const std::string& host, int port) {
    if (link.Connect(host, port) != 1) {
        return 0;
    }
    SRealMarketCmd login;
    login.Code = RM_CONNECT;
    link.DoCommand(&login);
    return 1;
}

template <typename Link>
SLinkStatus* StatusOf(Link& link, SLinkStatus* out) {
    link.GetStatus(out);
    return out;
}

}  // namespace

int CRealMarketTCP::Connect(const std::string& host, int port) {
    return ConnectAndLogIn(link_, host, port);
}

void CRealMarketTCP::Close() {
    link_.Close();
}

void CRealMarketTCP::DoCommand(SRealMarketCmd* cmd) {
    link_.DoCommand(cmd);
}

SLinkStatus* CRealMarketTCP::GetStatus(SLinkStatus* out) {
    return StatusOf(link_, out);
}

int CRealMarketUDP::Connect(const std::string& host, int port) {
    return ConnectAndLogIn(link_, host, port);
}

void CRealMarketUDP::Close() {
    link_.Close();
}

void CRealMarketUDP::DoCommand(SRealMarketCmd* cmd) {
    link_.DoCommand(cmd);
}

SLinkStatus* CRealMarketUDP::GetStatus(SLinkStatus* out) {
    return StatusOf(link_, out);
}
