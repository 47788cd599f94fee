// The network node: owns the six framed server links, the real-time market link, the server lists,
// the proxy settings, the session facts and the public-IP query, and turns link events into log
// lines, network-check lines and MSG_LINK_* messages. It hands every payload of a framed link to
// the link's data callback through hostLib::DeliverLinkPayload (the command layer learns which link
// an answer came in on) and tells hostLib::ReportLinkClosed of every close of a framed link (its
// waiting commands end at once). Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "LinkKinds.h"
#include "LinkUserSet.h"
#include "NetLink.h"
#include "PublicIpQuery.h"
#include "hostLib/DeploySettings.h"
#include "link/Rc4.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "realtime/RealMarketNet.h"
#include "speedtest/SpeedTestGroup.h"

class NetworkFacade : public qvNetwork {
public:
    NetworkFacade();
    // Deletes the links without closing them first (no events), stops the public-IP query.
    ~NetworkFacade() override;
    NetworkFacade(const NetworkFacade&) = delete;
    NetworkFacade& operator=(const NetworkFacade&) = delete;

    // Reads the deployment settings and routes hostLib's commands to the links.
    void Init() override;
    // Takes the routes back.
    void Release() override;

    int ConnectAuthServer(const std::string& host, int port) override;
    int CloseAuthServer() override;
    int SendAuth(const char* data, int length, int msgType) override;
    SLinkStatus* GetAuthStatus(SLinkStatus* out) override;
    void GetAuthServer(std::string* host, int* port) override;
    void SetAuthCallbacks(SLinkCallbacks callbacks) override;

    int ConnectTradeServer(const std::string& host, int port) override;
    int CloseTradeServer() override;
    int SendTrade(const char* data, int length, int msgType) override;
    SLinkStatus* GetTradeStatus(SLinkStatus* out) override;
    void GetTradeServer(std::string* host, int* port) override;
    void SendTradeHeartbeat() override;
    void SetTradeDataCallback(NetDataCallback callback) override;

    int ConnectQueryServer(const std::string& host, int port) override;
    int CloseQueryServer() override;
    int SendQuery(const char* data, int length, int msgType) override;
    SLinkStatus* GetQueryStatus(SLinkStatus* out) override;
    void GetQueryServer(std::string* host, int* port) override;
    void SetQueryDataCallback(NetDataCallback callback) override;
    void AddQueryUser(IPnPNetUser* user) override;
    void RemoveQueryUser(IPnPNetUser* user) override;

    void SetRealMarketMode(int mode) override;
    int ConnectRealMarket(const std::string& host, int port) override;
    int CloseRealMarket() override;
    int SendRealMarketCmd(SRealMarketCmd* cmd) override;
    SLinkStatus* GetRealMarketStatus(SLinkStatus* out) override;
    void GetRealMarketServer(std::string* host, int* port) override;
    int GetRealMarketSubscriptions(RealMarketCodes& out) override;

    int ConnectMarketAuthServer(const std::string& host, int port) override;
    int CloseMarketAuthServer() override;
    int SendMarketAuth(const char* data, int length, int msgType) override;
    SLinkStatus* GetMarketAuthStatus(SLinkStatus* out) override;
    void GetMarketAuthServer(std::string* host, int* port) override;
    void SetMarketAuthCallbacks(SLinkCallbacks callbacks) override;

    int ConnectMarketServer(const std::string& host, int port) override;
    int CloseMarketServer() override;
    int SendMarket(const char* data, int length, int msgType) override;
    SLinkStatus* GetMarketStatus(SLinkStatus* out) override;
    void GetMarketServer(std::string* host, int* port) override;
    void SetMarketCallbacks(SLinkCallbacks callbacks) override;

    int ConnectMarketDownServer(const std::string& host, int port) override;
    int CloseMarketDownServer() override;
    int SendMarketDown(const char* data, int length, int msgType) override;
    void SetMarketDownCallbacks(SLinkCallbacks callbacks) override;
    SLinkStatus* GetMarketDownStatus(SLinkStatus* out) override;
    void GetMarketDownServer(std::string* host, int* port) override;

    void Post(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    void SendText(unsigned msg, const std::string& text) override;

    int SetProxy(const std::string& host, int port, int enabled) override;
    void SetProxyUser(const std::string& user, const std::string& password) override;
    int TestConnect(const std::string& host, int port) override;
    CNetSpeedTest* CreateSpeedTest() override;
    int GetTradeNetLevel(unsigned latencyMs) override;
    int GetMarketNetLevel(unsigned latencyMs) override;
    int QueryPublicIP() override;
    int IsPublicIPDone() override;

    SMandatoryInfo* GetMandatoryInfo() override;
    SServerList* GetServerList() override;

    using qvNetwork::GetAuthServer;
    using qvNetwork::GetMarketAuthServer;
    using qvNetwork::GetMarketDownServer;
    using qvNetwork::GetMarketServer;
    using qvNetwork::GetQueryServer;
    using qvNetwork::GetRealMarketServer;
    using qvNetwork::GetTradeServer;

protected:
    // The link objects; tests put fakes in their place.
    virtual std::unique_ptr<qvNet::INetLink> MakeLink(qvNet::EServerKind kind);
    virtual std::unique_ptr<qvEngine::IRealMarketNet> MakeRealMarketLink(int mode);

private:
    struct SKindLink {
        std::unique_ptr<qvNet::INetLink> Link;
        std::string Host;  // of the last connect
        int Port = 0;
        // What a close by the peer or a failure calls beside the command layer: the caller's
        // callback (auth and market kinds) or the node's own (trade, query); empty for none. It
        // belongs to the link object: a new link starts without one.
        std::function<void(int)> OnClosed;
        // The negotiation stage the proxy refused the current connection at; 0 for none.
        int ProxyRefusal = 0;
    };

    SKindLink& Kind(qvNet::EServerKind kind) { return links_[kind]; }
    // Replaces the kind's link by a new one with its event callback and connects it.
    int ReplaceAndConnect(qvNet::EServerKind kind, const std::string& host, int port);
    // The node's event and closed callbacks on the kind's link object.
    void WatchLink(qvNet::EServerKind kind);
    void OnLinkEvent(qvNet::EServerKind kind, int event, int error);
    void OnLinkClosed(qvNet::EServerKind kind, int error);
    // The link's data callback: onData, told which link the payload came in on.
    void SetDataRoute(qvNet::EServerKind kind, NetDataCallback onData);
    int CloseKind(qvNet::EServerKind kind);
    int SendOnKind(qvNet::EServerKind kind, const char* data, int length, int msgType);
    SLinkStatus* StatusOf(qvNet::EServerKind kind, SLinkStatus* out);
    void ServerOf(qvNet::EServerKind kind, std::string* host, int* port);
    // OnData and OnClosed from the caller, the connection reported by the node.
    void SetCallerCallbacks(qvNet::EServerKind kind, SLinkCallbacks callbacks);
    void OnQueryClosed(int error);
    // The key of the RC4-flagged frames, from the deployment settings.
    void ApplyRc4Key(const std::string& key);
    void InstallCommandRoutes();
    void RemoveCommandRoutes();

    qvEngine::RefPtr<SMandatoryInfo> info_;
    SServerList servers_;

    std::unique_ptr<qvEngine::IRealMarketNet> realMarket_;
    int realMarketMode_ = 1;
    RealMarketCodes subscriptions_;
    std::string realMarketHost_;
    int realMarketPort_ = 0;

    qvNet::CLinkUserSet queryUsers_;
    std::shared_ptr<const qvNet::CRc4Key> rc4Key_;  // null while none is configured
    SKindLink links_[qvNet::SERVER_KIND_COUNT];
    hostLib::SServerSetting publicIpServer_;  // from the deployment settings
    qvNet::CPublicIpQuery publicIp_;
    // Shared with the speed tests the callers own, which may outlive the node.
    std::shared_ptr<qvNet::CSpeedTestGroup> speedTests_;
    bool routesInstalled_ = false;
};
