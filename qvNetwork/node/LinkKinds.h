// The six framed server links of the network node and what the node says about each: the name in
// its log lines, its line on the network-check board and the message its events are posted as.
#pragma once

namespace qvNet {

enum EServerKind : int {
    SERVER_AUTH = 0,
    SERVER_TRADE,
    SERVER_QUERY,
    SERVER_MARKET_AUTH,
    SERVER_MARKET,
    SERVER_MARKET_DOWN,
    SERVER_KIND_COUNT,
};

struct SLinkKindInfo {
    const char* LogName;    // "交易服务器" ...
    int CheckLine;          // line of the network-check board
    unsigned Message;       // MSG_LINK_*; 0 when the kind posts nothing
    unsigned PostedEvents;  // bit (1 << ELinkEvent) for each event posted as LINK_ERROR
    bool PostsConnected;    // the connection is posted as LINK_CONNECTED
    bool RC4;               // payloads go out RC4-enciphered
    unsigned CommandLink;   // the link number of hostLib's command routes
};

const SLinkKindInfo& KindInfo(EServerKind kind);

}  // namespace qvNet
