// What the network node tells about its framed links: lines in the event log (tag "[Network] "),
// the server being tried on the network-check board, and MSG_LINK_* messages for the callers that
// decide what to do next.
#pragma once

#include <string>

#include "LinkKinds.h"

namespace qvNet {

// A link event (ELinkEvent) of a kind whose last server is host:port.
void ReportLinkEvent(EServerKind kind, int event, int error, const std::string& host, int port);
// The connection is ready.
void ReportLinkConnected(EServerKind kind);
// The trade or query link was closed by the peer or a failure. A close without an error is the
// proxy's refusal at proxyRefusal (a negotiation stage, not 0) or else the peer's orderly close.
void ReportTradeClosed(int error, int proxyRefusal = 0);
void ReportQueryClosed(int error, int proxyRefusal = 0);
// Through the proxy at proxyHost:proxyPort: stage 0 as the link to host:port goes to the proxy, a
// refused stage (1 greeting, 2 authentication, 3 CONNECT) with the proxy's answer (0: none).
void ReportProxyEvent(EServerKind kind,
                      int stage,
                      int code,
                      const std::string& host,
                      int port,
                      const std::string& proxyHost,
                      int proxyPort);
// Through the proxy: the server's name could not be resolved here (the connect did not start).
void ReportLookupFailed(EServerKind kind, const std::string& host, int error);
// The trade heartbeat went out (or would have, without a link); its answer came.
void ReportTradeHeartbeatSent();
void ReportTradeHeartbeatAnswer();
// The trade link was made or closed by a caller.
void PostTradeState();

}  // namespace qvNet
