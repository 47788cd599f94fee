// A network node for tests of other modules: a server list and a session record, and links that
// never exist (connects fail, sends give kNetSendFailed, statuses read closed). Posted and sent
// messages go to MessageMgr as the real node's do.
#pragma once

#include "qvEngine/MessageMgr.h"
#include "qvEngine/nodes/qvNetwork.h"

class FakeNetworkNode : public qvNetwork {
public:
    void Init() override {}
    void Release() override {}

    int ConnectAuthServer(const std::string&, int) override { return 0; }
    int CloseAuthServer() override { return 1; }
    int SendAuth(const char*, int, int) override { return kNetSendFailed; }
    SLinkStatus* GetAuthStatus(SLinkStatus* out) override { return Closed(out); }
    void GetAuthServer(std::string* host, int* port) override { NoServer(host, port); }
    void SetAuthCallbacks(SLinkCallbacks) override {}

    int ConnectTradeServer(const std::string&, int) override { return 0; }
    int CloseTradeServer() override { return 1; }
    int SendTrade(const char*, int, int) override { return kNetSendFailed; }
    SLinkStatus* GetTradeStatus(SLinkStatus* out) override { return Closed(out); }
    void GetTradeServer(std::string* host, int* port) override { NoServer(host, port); }
    void SendTradeHeartbeat() override {}
    void SetTradeDataCallback(NetDataCallback) override {}

    int ConnectQueryServer(const std::string&, int) override { return 0; }
    int CloseQueryServer() override { return 1; }
    int SendQuery(const char*, int, int) override { return kNetSendFailed; }
    SLinkStatus* GetQueryStatus(SLinkStatus* out) override { return Closed(out); }
    void GetQueryServer(std::string* host, int* port) override { NoServer(host, port); }
    void SetQueryDataCallback(NetDataCallback) override {}
    void AddQueryUser(IPnPNetUser*) override {}
    void RemoveQueryUser(IPnPNetUser*) override {}

    void SetRealMarketMode(int) override {}
    int ConnectRealMarket(const std::string&, int) override { return 0; }
    int CloseRealMarket() override { return 1; }
    int SendRealMarketCmd(SRealMarketCmd*) override { return 0; }
    SLinkStatus* GetRealMarketStatus(SLinkStatus* out) override { return Closed(out); }
    void GetRealMarketServer(std::string* host, int* port) override { NoServer(host, port); }
    int GetRealMarketSubscriptions(RealMarketCodes& out) override {
        out.clear();
        return 1;
    }

    int ConnectMarketAuthServer(const std::string&, int) override { return 0; }
    int CloseMarketAuthServer() override { return 0; }
    int SendMarketAuth(const char*, int, int) override { return kNetSendFailed; }
    SLinkStatus* GetMarketAuthStatus(SLinkStatus* out) override { return Closed(out); }
    void GetMarketAuthServer(std::string* host, int* port) override { NoServer(host, port); }
    void SetMarketAuthCallbacks(SLinkCallbacks) override {}

    int ConnectMarketServer(const std::string&, int) override { return 0; }
    int CloseMarketServer() override { return 0; }
    int SendMarket(const char*, int, int) override { return kNetSendFailed; }
    SLinkStatus* GetMarketStatus(SLinkStatus* out) override { return Closed(out); }
    void GetMarketServer(std::string* host, int* port) override { NoServer(host, port); }
    void SetMarketCallbacks(SLinkCallbacks) override {}

    int ConnectMarketDownServer(const std::string&, int) override { return 0; }
    int CloseMarketDownServer() override { return 0; }
    int SendMarketDown(const char*, int, int) override { return kNetSendFailed; }
    void SetMarketDownCallbacks(SLinkCallbacks) override {}
    SLinkStatus* GetMarketDownStatus(SLinkStatus* out) override { return Closed(out); }
    void GetMarketDownServer(std::string* host, int* port) override { NoServer(host, port); }

    void Post(unsigned msg, uintptr_t wParam, intptr_t lParam) override {
        qvEngine::MessageMgr::Instance()->Post(msg, wParam, lParam);
    }
    void SendText(unsigned msg, const std::string& text) override {
        qvEngine::MessageMgr::Instance()->Send(msg, LINK_TEXT,
                                               reinterpret_cast<intptr_t>(text.c_str()));
    }

    int SetProxy(const std::string&, int, int) override { return 0; }
    void SetProxyUser(const std::string&, const std::string&) override {}
    int TestConnect(const std::string&, int) override { return 0; }
    CNetSpeedTest* CreateSpeedTest() override { return nullptr; }
    int GetTradeNetLevel(unsigned) override { return 1; }
    int GetMarketNetLevel(unsigned) override { return 1; }
    int QueryPublicIP() override { return 0; }
    int IsPublicIPDone() override { return 1; }

    SMandatoryInfo* GetMandatoryInfo() override { return &info; }
    SServerList* GetServerList() override { return &list; }

    SServerList list;
    SMandatoryInfo info;

private:
    static SLinkStatus* Closed(SLinkStatus* out) {
        if (out) {
            *out = SLinkStatus{};
        }
        return out;
    }
    static void NoServer(std::string* host, int* port) {
        if (host) {
            host->clear();
        }
        if (port) {
            *port = 0;
        }
    }
};
