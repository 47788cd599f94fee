// What a real-time market link tells its surroundings: MSG_LINK_MARKET messages and user texts
// through the network node, lines in the event log ("[Network] [...]"), the market log and the
// network-check board.
#pragma once

#include <cstdint>
#include <string>

#include "qvEngine/MessageIds.h"
#include "qvEngine/nodes/qvNetwork.h"

namespace qvNet {

// The user texts of the link.
extern const char kRmTextConnecting[];
extern const char kRmTextConnected[];
extern const char kRmTextClosed[];
extern const char kRmTextConnectFailed[];
extern const char kRmTextReceiveFailed[];
extern const char kRmTextSendFailed[];

class CRealMarketReports {
public:
    // transport: "TCP" or "UDP", as the log lines name the link.
    CRealMarketReports(qvNetwork& node, const char* transport)
        : node_(node), transport_(transport) {}

    void Post(unsigned code, intptr_t value) { node_.Post(MSG_LINK_MARKET, code, value); }
    void Text(const std::string& text) { node_.SendText(MSG_LINK_MARKET, text); }
    // "[Network] [<text>]" in the event log.
    void Log(const std::string& text);
    // As Log, for a line a server can cause at will: limited by kind (a fixed text).
    void LogRepeated(const std::string& kind, const std::string& text);
    void MarketLog(const std::string& text);
    // Line 4 of the network-check board: "实时行情(TCP)--host:port".
    void CheckBoard(const std::string& host, int port);
    // A link event (ELinkEvent) of the socket: log line, user text and LINK_ERROR (none for
    // LINKEV_CONNECTING, which also puts host:port on the board).
    void LinkEvent(int event, int error, const std::string& host, int port);
    // A proxy stage (0 connecting through proxyHost:proxyPort, else the stage that failed).
    void SocksStage(int stage, const std::string& proxyHost, int proxyPort);
    // "实时行情(TCP)", for the log lines.
    std::string Name() const;

    qvNetwork& Node() { return node_; }

private:
    bool IsTcp() const;

    qvNetwork& node_;
    const char* transport_;
};

}  // namespace qvNet
