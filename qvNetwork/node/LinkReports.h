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
// The trade or query link was closed by the peer or a failure.
void ReportTradeClosed(int error);
void ReportQueryClosed(int error);
// The trade heartbeat went out (or would have, without a link); its answer came.
void ReportTradeHeartbeatSent();
void ReportTradeHeartbeatAnswer();
// The trade link was made or closed by a caller.
void PostTradeState();

}  // namespace qvNet
