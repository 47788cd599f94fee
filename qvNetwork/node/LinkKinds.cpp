#include "LinkKinds.h"

#include "hostLib/CommandLinks.h"
#include "qvEngine/LinkStatus.h"
#include "qvEngine/MessageIds.h"

namespace qvNet {

namespace {

constexpr unsigned Bit(ELinkEvent event) {
    return 1u << event;
}

// Every event but the start of a connection attempt.
constexpr unsigned kAllFailures = Bit(LINKEV_SOCKET_FAILED) | Bit(LINKEV_CONNECT_FAILED) |
                                  Bit(LINKEV_RECV_FAILED) | Bit(LINKEV_SEND_FAILED) |
                                  Bit(LINKEV_CLOSED);

constexpr SLinkKindInfo kKinds[SERVER_KIND_COUNT] = {
    {"认证服务器", 1, MSG_LINK_AUTH, kAllFailures, true, true, hostLib::CMD_LINK_AUTH},
    {"交易服务器", 2, MSG_LINK_TRADE, kAllFailures, true, true, hostLib::CMD_LINK_TRADE},
    // The query link's users reconnect it on demand: only failures of a running exchange count.
    {"查询服务器", 5, MSG_LINK_QUERY, Bit(LINKEV_RECV_FAILED) | Bit(LINKEV_SEND_FAILED), false,
     true, hostLib::CMD_LINK_QUERY},
    {"行情认证服务器", 3, 0, 0, false, false, hostLib::CMD_LINK_MARKET_AUTH},
    {"行情服务器", 3, MSG_LINK_MARKET_SERVER, kAllFailures, true, false, hostLib::CMD_LINK_MARKET},
    {"行情下载", 6, MSG_LINK_MARKET_DOWN, kAllFailures, true, false, hostLib::CMD_LINK_MARKET_DOWN},
};

}  // namespace

const SLinkKindInfo& KindInfo(EServerKind kind) {
    return kKinds[kind];
}

}  // namespace qvNet
