// Node interface of the network module (node type 1): the framed links to the broker's servers,
// the real-time market link, the proxy settings, the session facts and the public-IP query.
//
// The operations are in the interface's fixed slot order (0 destructor, 1 Init, 2 Release, then 3
// to 60 below). Everything runs on the main thread. The node never reconnects a link by itself: it
// reports link events as MSG_LINK_* messages (MessageIds.h) and its callers decide.
//
// Per link kind:
//   Connect...(host, port) -> 1 when the connection started, 0 when it could not.
//   Close...() -> 1 (the market kinds: 0 when there is no link).
//   Send...(data, length, msgType) -> 1 when framed and handed to the link, -110 when there is no
//     link or the send failed. hostLib's command layer calls them (SendOut).
//   Get...Status(out) -> out, filled from the link; without one {LINKSTATE_CLOSED, now, -1, 0}.
//   Get...Server(host, port): the host and port of the kind's last connect ("" and 0 before). Both
//     a pointer form and a reference form exist, as callers use both; null pointers are skipped.
//   Set...Callbacks(callbacks): on the link the preceding connect made; without a link nothing.
#pragma once

#include <cstdint>
#include <string>

#include "qvEngine/LinkCallbacks.h"
#include "qvEngine/LinkStatus.h"
#include "qvEngine/MandatoryInfo.h"
#include "qvEngine/PnPNetUser.h"
#include "qvEngine/RealMarketCmd.h"
#include "qvEngine/ServerList.h"
#include "qvEngine/nodes/CNetSpeedTest.h"
#include "qvEngine/qvNode.h"

// The send operations' result when nothing was sent.
inline constexpr int kNetSendFailed = -110;

class qvNetwork : public qvNode {
public:
    ~qvNetwork() override;

    // --- Authentication server (3-8) -----------------------------------------------------------
    // A new link on every connect; the old one is closed and deleted first.
    virtual int ConnectAuthServer(const std::string& host, int port) = 0;
    virtual int CloseAuthServer() = 0;
    virtual int SendAuth(const char* data, int length, int msgType) = 0;  // RC4-enciphered
    virtual SLinkStatus* GetAuthStatus(SLinkStatus* out) = 0;
    virtual void GetAuthServer(std::string* host, int* port) = 0;
    // OnData and OnClosed from the record; the node logs and posts the connection.
    virtual void SetAuthCallbacks(SLinkCallbacks callbacks) = 0;

    // --- Trade gateway (9-15) ------------------------------------------------------------------
    // A new link on every connect; posts MSG_LINK_TRADE LINK_STATE when the connect started.
    virtual int ConnectTradeServer(const std::string& host, int port) = 0;
    // Posts MSG_LINK_TRADE LINK_STATE when there was a link.
    virtual int CloseTradeServer() = 0;
    virtual int SendTrade(const char* data, int length, int msgType) = 0;  // RC4-enciphered
    // LatencyMs is the heartbeat round trip.
    virtual SLinkStatus* GetTradeStatus(SLinkStatus* out) = 0;
    virtual void GetTradeServer(std::string* host, int* port) = 0;
    // One heartbeat frame (type 3, [3, [investor id, session key]]); the caller times them.
    virtual void SendTradeHeartbeat() = 0;
    // OnData = callback; the connection, the close and the heartbeat answer go to the node, which
    // logs them and posts MSG_LINK_TRADE.
    virtual void SetTradeDataCallback(NetDataCallback callback) = 0;

    // --- Query server (16-23) ------------------------------------------------------------------
    // One link object, made on the first connect and reconnected in place.
    virtual int ConnectQueryServer(const std::string& host, int port) = 0;
    virtual int CloseQueryServer() = 0;
    virtual int SendQuery(const char* data, int length, int msgType) = 0;  // RC4-enciphered
    virtual SLinkStatus* GetQueryStatus(SLinkStatus* out) = 0;
    virtual void GetQueryServer(std::string* host, int* port) = 0;
    virtual void SetQueryDataCallback(NetDataCallback callback) = 0;
    // The query link stays open while at least one user lives: the first user connects it to the
    // first query server, the removal of the last one closes it. A link that closes on its own
    // forgets every user. Nothing happens without query servers or for a null user.
    virtual void AddQueryUser(IPnPNetUser* user) = 0;
    virtual void RemoveQueryUser(IPnPNetUser* user) = 0;

    // --- Real-time market link (24-30) ---------------------------------------------------------
    // 1 TCP, 0 UDP (1 at start); used by the next ConnectRealMarket.
    virtual void SetRealMarketMode(int mode) = 0;
    // Replaces the real-time link by a new one of the mode and connects it.
    virtual int ConnectRealMarket(const std::string& host, int port) = 0;
    // Closes and deletes the real-time link; 1.
    virtual int CloseRealMarket() = 0;
    // 0 without a link. Keeps the subscription collection: RM_SUB adds the items, RM_UNSUB removes
    // them (every code when the command has none); then the link gets the command.
    virtual int SendRealMarketCmd(SRealMarketCmd* cmd) = 0;
    virtual SLinkStatus* GetRealMarketStatus(SLinkStatus* out) = 0;
    virtual void GetRealMarketServer(std::string* host, int* port) = 0;
    // Replaces out by a copy of the subscription collection, which survives reconnects; 1.
    virtual int GetRealMarketSubscriptions(RealMarketCodes& out) = 0;

    // --- Market authentication server (31-36) --------------------------------------------------
    virtual int ConnectMarketAuthServer(const std::string& host, int port) = 0;
    virtual int CloseMarketAuthServer() = 0;
    virtual int SendMarketAuth(const char* data, int length, int msgType) = 0;
    virtual SLinkStatus* GetMarketAuthStatus(SLinkStatus* out) = 0;
    virtual void GetMarketAuthServer(std::string* host, int* port) = 0;
    virtual void SetMarketAuthCallbacks(SLinkCallbacks callbacks) = 0;

    // --- Market server (37-42) -----------------------------------------------------------------
    virtual int ConnectMarketServer(const std::string& host, int port) = 0;
    virtual int CloseMarketServer() = 0;
    virtual int SendMarket(const char* data, int length, int msgType) = 0;
    virtual SLinkStatus* GetMarketStatus(SLinkStatus* out) = 0;
    virtual void GetMarketServer(std::string* host, int* port) = 0;
    virtual void SetMarketCallbacks(SLinkCallbacks callbacks) = 0;

    // --- Market download server (43-48) --------------------------------------------------------
    virtual int ConnectMarketDownServer(const std::string& host, int port) = 0;
    virtual int CloseMarketDownServer() = 0;
    virtual int SendMarketDown(const char* data, int length, int msgType) = 0;
    virtual void SetMarketDownCallbacks(SLinkCallbacks callbacks) = 0;
    virtual SLinkStatus* GetMarketDownStatus(SLinkStatus* out) = 0;
    virtual void GetMarketDownServer(std::string* host, int* port) = 0;

    // --- Messages (49-50) ----------------------------------------------------------------------
    // MessageMgr::Post: delivered later on the main thread.
    virtual void Post(unsigned msg, uintptr_t wParam, intptr_t lParam) = 0;
    // MessageMgr::Send(msg, LINK_TEXT, the text): delivered before the call returns.
    virtual void SendText(unsigned msg, const std::string& text) = 0;

    // --- Proxy and probes (51-58) --------------------------------------------------------------
    // Stores the SOCKS5 proxy for the sockets that connect afterwards. An empty host or one that
    // does not resolve clears the settings (result 0); otherwise 1 when enabled is 1, else 0.
    // Blocks for the host lookup.
    virtual int SetProxy(const std::string& host, int port, int enabled) = 0;
    virtual void SetProxyUser(const std::string& user, const std::string& password) = 0;
    // 1 when a direct TCP connection to host:port could be opened (it is closed at once), else 0.
    // Blocks for the lookup and the connection; never uses the proxy.
    virtual int TestConnect(const std::string& host, int port) = 0;
    // A new server speed test owned by the caller (it deletes it when done).
    virtual CNetSpeedTest* CreateSpeedTest() = 0;
    // Grades of a latency: below 50 ms 4, below 100 ms 3, below 200 ms 2, else 1.
    virtual int GetTradeNetLevel(unsigned latencyMs) = 0;
    virtual int GetMarketNetLevel(unsigned latencyMs) = 0;
    // Starts the query of this machine's public address (SMandatoryInfo::PublicIP); it ends with
    // the answer or after 5000 ms. Returns the id of its timer.
    virtual int QueryPublicIP() = 0;
    // Nonzero once a public-IP query has ended (never cleared).
    virtual int IsPublicIPDone() = 0;

    // --- Shared records (59-60) ----------------------------------------------------------------
    // The one record, made on the first call; callers keep the pointer and never release it.
    virtual SMandatoryInfo* GetMandatoryInfo() = 0;
    // The node's server list, filled by the authentication answer.
    virtual SServerList* GetServerList() = 0;

    // Reference forms of the server operations.
    void GetAuthServer(std::string& host, int& port) { GetAuthServer(&host, &port); }
    void GetTradeServer(std::string& host, int& port) { GetTradeServer(&host, &port); }
    void GetQueryServer(std::string& host, int& port) { GetQueryServer(&host, &port); }
    void GetRealMarketServer(std::string& host, int& port) { GetRealMarketServer(&host, &port); }
    void GetMarketAuthServer(std::string& host, int& port) { GetMarketAuthServer(&host, &port); }
    void GetMarketServer(std::string& host, int& port) { GetMarketServer(&host, &port); }
    void GetMarketDownServer(std::string& host, int& port) { GetMarketDownServer(&host, &port); }
};
