#include "NetworkFacade.h"

#include "LinkReports.h"
#include "NetLinkAdapter.h"
#include "NetworkLog.h"
#include "TestConnect.h"
#include "TradeHeartbeat.h"
#include "hostLib/CommandLinks.h"
#include "hostLib/CommandMgr.h"
#include "hostLib/DeploySettings.h"
#include "link/FrameHeader.h"
#include "platform/HostLookup.h"
#include "platform/TickCount.h"
#include "qvEngine/Log.h"
#include "qvEngine/MessageMgr.h"
#include "realtime/RealMarketLinks.h"
#include "socks/SocksProxy.h"
#include "speedtest/NTSyncTcpFunc.h"
#include "speedtest/PingFrame.h"

using namespace qvNet;

namespace {

using qvNet::node_log::Log;

SLinkStatus* NoLinkStatus(SLinkStatus* out) {
    if (out != nullptr) {
        *out = SLinkStatus{LINKSTATE_CLOSED, platform::GetTickCount(), -1, 0};
    }
    return out;
}

void CopyServer(const std::string& fromHost, int fromPort, std::string* host, int* port) {
    if (host != nullptr) {
        *host = fromHost;
    }
    if (port != nullptr) {
        *port = fromPort;
    }
}

int NetLevel(unsigned latencyMs) {
    if (latencyMs < 50) {
        return 4;
    }
    if (latencyMs < 100) {
        return 3;
    }
    return latencyMs < 200 ? 2 : 1;
}

}  // namespace

NetworkFacade::NetworkFacade() : speedTests_(std::make_shared<CSpeedTestGroup>()) {}

NetworkFacade::~NetworkFacade() {
    speedTests_->Release();
    RemoveCommandRoutes();
}

void NetworkFacade::Init() {
    hostLib::SDeploySettings settings;
    std::string error;
    if (hostLib::LoadDeploySettings(settings, &error) != hostLib::DEPLOY_OK) {
        Log("部署设置不可用 " + error);
    }
    hostLib::SetWireEncoding(settings.WireEncoding);
    publicIpServer_ = settings.PublicIpServer;
    ApplyRc4Key(settings.Rc4Key);
    InstallCommandRoutes();
    speedTests_->Open([this] { return BuildSpeedTestPing(*GetMandatoryInfo()); });
}

void NetworkFacade::Release() {
    // No test thread may run on once the module goes: each has ended when this returns.
    speedTests_->Release();
    RemoveCommandRoutes();
}

std::unique_ptr<INetLink> NetworkFacade::MakeLink(EServerKind) {
    return std::make_unique<CNetLink>(rc4Key_);
}

std::unique_ptr<qvEngine::IRealMarketNet> NetworkFacade::MakeRealMarketLink(int mode) {
    if (mode != 0) {
        return std::make_unique<CRealMarketTCP>(*this, rc4Key_);
    }
    return std::make_unique<CRealMarketUDP>(*this);
}

void NetworkFacade::ApplyRc4Key(const std::string& key) {
    auto schedule = std::make_shared<const CRc4Key>(key);
    if (schedule->IsValid()) {
        rc4Key_ = std::move(schedule);
    } else {
        rc4Key_.reset();
        Log("RC4密钥未配置");
    }
}

// --- Framed links, shared steps ----------------------------------------------------------------

int NetworkFacade::ReplaceAndConnect(EServerKind kind, const std::string& host, int port) {
    SKindLink& k = Kind(kind);
    k.Host = host;
    k.Port = port;
    if (k.Link) {
        k.Link->Close();
        k.Link.reset();
    }
    k.OnClosed = nullptr;
    k.ProxyRefusal = 0;
    k.Link = MakeLink(kind);
    if (!k.Link) {
        return 0;
    }
    WatchLink(kind);
    if (kind == SERVER_TRADE) {
        k.Link->SetZeroReadLogging(1);
    }
    return k.Link->Connect(host, port) == 1 ? 1 : 0;
}

void NetworkFacade::WatchLink(EServerKind kind) {
    INetLink* link = Kind(kind).Link.get();
    link->SetEventCallback([this, kind](int event, int error) { OnLinkEvent(kind, event, error); });
    link->SetClosedCallback([this, kind](int error) { OnLinkClosed(kind, error); });
    link->SetProxyCallback([this, kind](int stage, int code) {
        SKindLink& k = Kind(kind);
        k.ProxyRefusal = stage;
        const SSocksProxy& proxy = GetSocksProxy();
        ReportProxyEvent(kind, stage, code, k.Host, k.Port, proxy.Host, proxy.Port);
    });
    link->SetLookupFailedCallback(
        [this, kind](int error) { ReportLookupFailed(kind, Kind(kind).Host, error); });
}

void NetworkFacade::OnLinkEvent(EServerKind kind, int event, int error) {
    ReportLinkEvent(kind, event, error, Kind(kind).Host, Kind(kind).Port);
    // Closed by its owner: no closed callback follows, but nothing waiting on it will be answered.
    if (event == LINKEV_CLOSED) {
        hostLib::ReportLinkClosed(KindInfo(kind).CommandLink, KindInfo(kind).LogName);
    }
}

void NetworkFacade::OnLinkClosed(EServerKind kind, int error) {
    // A copy: the callback may replace the link, and with it the kind's callback.
    const std::function<void(int)> onClosed = Kind(kind).OnClosed;
    if (onClosed) {
        onClosed(error);
    }
    hostLib::ReportLinkClosed(KindInfo(kind).CommandLink, KindInfo(kind).LogName);
}

void NetworkFacade::SetDataRoute(EServerKind kind, NetDataCallback onData) {
    std::function<unsigned(QVBuffer)> route;
    if (onData != nullptr) {
        route = [link = KindInfo(kind).CommandLink, onData](QVBuffer payload) {
            return hostLib::DeliverLinkPayload(link, onData, payload);
        };
    }
    Kind(kind).Link->SetDataCallback(std::move(route));
}

int NetworkFacade::CloseKind(EServerKind kind) {
    SKindLink& k = Kind(kind);
    if (!k.Link) {
        return 0;
    }
    k.Link->Close();
    return 1;
}

int NetworkFacade::SendOnKind(EServerKind kind, const char* data, int length, int msgType) {
    SKindLink& k = Kind(kind);
    if (!k.Link || length < 0 || (data == nullptr && length != 0)) {
        return kNetSendFailed;
    }
    const int flags = KindInfo(kind).RC4 ? FRAME_RC4 : 0;
    return k.Link->Send(data, length, flags, msgType) == 1 ? 1 : kNetSendFailed;
}

SLinkStatus* NetworkFacade::StatusOf(EServerKind kind, SLinkStatus* out) {
    SKindLink& k = Kind(kind);
    if (!k.Link || out == nullptr) {
        return NoLinkStatus(out);
    }
    k.Link->GetStatus(out);
    return out;
}

void NetworkFacade::ServerOf(EServerKind kind, std::string* host, int* port) {
    CopyServer(Kind(kind).Host, Kind(kind).Port, host, port);
}

void NetworkFacade::SetCallerCallbacks(EServerKind kind, SLinkCallbacks callbacks) {
    SKindLink& k = Kind(kind);
    if (!k.Link) {
        return;
    }
    SetDataRoute(kind, callbacks.OnData);
    k.OnClosed = nullptr;
    if (NetClosedCallback onClosed = callbacks.OnClosed) {
        k.OnClosed = [onClosed](int error) { onClosed(error); };
    }
    k.Link->SetConnectedCallback([kind] { ReportLinkConnected(kind); });
}

// --- Authentication server ---------------------------------------------------------------------

int NetworkFacade::ConnectAuthServer(const std::string& host, int port) {
    return ReplaceAndConnect(SERVER_AUTH, host, port);
}

int NetworkFacade::CloseAuthServer() {
    CloseKind(SERVER_AUTH);
    return 1;
}

int NetworkFacade::SendAuth(const char* data, int length, int msgType) {
    return SendOnKind(SERVER_AUTH, data, length, msgType);
}

SLinkStatus* NetworkFacade::GetAuthStatus(SLinkStatus* out) {
    return StatusOf(SERVER_AUTH, out);
}

void NetworkFacade::GetAuthServer(std::string* host, int* port) {
    ServerOf(SERVER_AUTH, host, port);
}

void NetworkFacade::SetAuthCallbacks(SLinkCallbacks callbacks) {
    SetCallerCallbacks(SERVER_AUTH, callbacks);
}

// --- Trade gateway -----------------------------------------------------------------------------

int NetworkFacade::ConnectTradeServer(const std::string& host, int port) {
    if (ReplaceAndConnect(SERVER_TRADE, host, port) != 1) {
        return 0;
    }
    PostTradeState();
    return 1;
}

int NetworkFacade::CloseTradeServer() {
    if (CloseKind(SERVER_TRADE) == 1) {
        PostTradeState();
    }
    return 1;
}

int NetworkFacade::SendTrade(const char* data, int length, int msgType) {
    return SendOnKind(SERVER_TRADE, data, length, msgType);
}

SLinkStatus* NetworkFacade::GetTradeStatus(SLinkStatus* out) {
    return StatusOf(SERVER_TRADE, out);
}

void NetworkFacade::GetTradeServer(std::string* host, int* port) {
    ServerOf(SERVER_TRADE, host, port);
}

void NetworkFacade::SendTradeHeartbeat() {
    if (INetLink* link = Kind(SERVER_TRADE).Link.get()) {
        const std::string payload = BuildTradeHeartbeat(*GetMandatoryInfo());
        link->Send(payload.data(), static_cast<int>(payload.size()), 0, FRAME_HEARTBEAT);
    }
    ReportTradeHeartbeatSent();
}

void NetworkFacade::SetTradeDataCallback(NetDataCallback callback) {
    SKindLink& k = Kind(SERVER_TRADE);
    if (!k.Link) {
        return;
    }
    SetDataRoute(SERVER_TRADE, callback);
    k.Link->SetHeartbeatAnswerCallback([] { ReportTradeHeartbeatAnswer(); });
    k.OnClosed = [this](int error) { ReportTradeClosed(error, Kind(SERVER_TRADE).ProxyRefusal); };
    k.Link->SetConnectedCallback([] { ReportLinkConnected(SERVER_TRADE); });
}

// --- Query server ------------------------------------------------------------------------------

int NetworkFacade::ConnectQueryServer(const std::string& host, int port) {
    SKindLink& k = Kind(SERVER_QUERY);
    k.Host = host;
    k.Port = port;
    k.ProxyRefusal = 0;
    if (k.Link) {
        k.Link->Close();
    } else {
        k.Link = MakeLink(SERVER_QUERY);
        if (!k.Link) {
            return 0;
        }
        WatchLink(SERVER_QUERY);
    }
    return k.Link->Connect(host, port) == 1 ? 1 : 0;
}

int NetworkFacade::CloseQueryServer() {
    CloseKind(SERVER_QUERY);
    return 1;
}

int NetworkFacade::SendQuery(const char* data, int length, int msgType) {
    return SendOnKind(SERVER_QUERY, data, length, msgType);
}

SLinkStatus* NetworkFacade::GetQueryStatus(SLinkStatus* out) {
    return StatusOf(SERVER_QUERY, out);
}

void NetworkFacade::GetQueryServer(std::string* host, int* port) {
    ServerOf(SERVER_QUERY, host, port);
}

void NetworkFacade::SetQueryDataCallback(NetDataCallback callback) {
    SKindLink& k = Kind(SERVER_QUERY);
    if (!k.Link) {
        return;
    }
    SetDataRoute(SERVER_QUERY, callback);
    k.OnClosed = [this](int error) { OnQueryClosed(error); };
    k.Link->SetConnectedCallback([] { ReportLinkConnected(SERVER_QUERY); });
}

void NetworkFacade::OnQueryClosed(int error) {
    // The users register again for their next command, which reconnects the link.
    queryUsers_.Clear();
    ReportQueryClosed(error, Kind(SERVER_QUERY).ProxyRefusal);
}

void NetworkFacade::AddQueryUser(IPnPNetUser* user) {
    if (servers_.Query.empty() || !queryUsers_.Add(user)) {
        return;
    }
    SLinkStatus status;
    if (GetQueryStatus(&status)->State != LINKSTATE_CLOSED) {
        return;  // connecting or connected already
    }
    const SServerAddr& first = *servers_.Query.begin();
    if (ConnectQueryServer(first.Host, first.Port) == 1) {
        SetQueryDataCallback(&hostLib::CommandMgr::ProcessCmdFeedBack);
    }
}

void NetworkFacade::RemoveQueryUser(IPnPNetUser* user) {
    queryUsers_.Remove(user);
    if (queryUsers_.Empty()) {
        CloseQueryServer();
    }
}

// --- Real-time market link ---------------------------------------------------------------------

void NetworkFacade::SetRealMarketMode(int mode) {
    realMarketMode_ = mode;
}

int NetworkFacade::ConnectRealMarket(const std::string& host, int port) {
    if (realMarket_) {
        realMarket_->Close();
        realMarket_.reset();
    }
    realMarketHost_ = host;
    realMarketPort_ = port;
    realMarket_ = MakeRealMarketLink(realMarketMode_);
    if (!realMarket_) {
        Log(std::string("实时行情 ") + (realMarketMode_ != 0 ? "TCP" : "UDP") + " 链路不可用");
        return 0;
    }
    return realMarket_->Connect(host, port) == 1 ? 1 : 0;
}

int NetworkFacade::CloseRealMarket() {
    if (realMarket_) {
        realMarket_->Close();
        realMarket_.reset();
    }
    return 1;
}

int NetworkFacade::SendRealMarketCmd(SRealMarketCmd* cmd) {
    if (!realMarket_ || cmd == nullptr) {
        return 0;
    }
    ApplyToSubscriptions(*cmd, subscriptions_);
    realMarket_->DoCommand(cmd);
    return 1;
}

SLinkStatus* NetworkFacade::GetRealMarketStatus(SLinkStatus* out) {
    if (!realMarket_ || out == nullptr) {
        return NoLinkStatus(out);
    }
    return realMarket_->GetStatus(out);
}

void NetworkFacade::GetRealMarketServer(std::string* host, int* port) {
    CopyServer(realMarketHost_, realMarketPort_, host, port);
}

int NetworkFacade::GetRealMarketSubscriptions(RealMarketCodes& out) {
    out = subscriptions_;
    return 1;
}

// --- Market authentication, market and market download servers --------------------------------

int NetworkFacade::ConnectMarketAuthServer(const std::string& host, int port) {
    return ReplaceAndConnect(SERVER_MARKET_AUTH, host, port);
}

int NetworkFacade::CloseMarketAuthServer() {
    return CloseKind(SERVER_MARKET_AUTH);
}

int NetworkFacade::SendMarketAuth(const char* data, int length, int msgType) {
    return SendOnKind(SERVER_MARKET_AUTH, data, length, msgType);
}

SLinkStatus* NetworkFacade::GetMarketAuthStatus(SLinkStatus* out) {
    return StatusOf(SERVER_MARKET_AUTH, out);
}

void NetworkFacade::GetMarketAuthServer(std::string* host, int* port) {
    ServerOf(SERVER_MARKET_AUTH, host, port);
}

void NetworkFacade::SetMarketAuthCallbacks(SLinkCallbacks callbacks) {
    SetCallerCallbacks(SERVER_MARKET_AUTH, callbacks);
}

int NetworkFacade::ConnectMarketServer(const std::string& host, int port) {
    return ReplaceAndConnect(SERVER_MARKET, host, port);
}

int NetworkFacade::CloseMarketServer() {
    return CloseKind(SERVER_MARKET);
}

int NetworkFacade::SendMarket(const char* data, int length, int msgType) {
    return SendOnKind(SERVER_MARKET, data, length, msgType);
}

SLinkStatus* NetworkFacade::GetMarketStatus(SLinkStatus* out) {
    return StatusOf(SERVER_MARKET, out);
}

void NetworkFacade::GetMarketServer(std::string* host, int* port) {
    ServerOf(SERVER_MARKET, host, port);
}

void NetworkFacade::SetMarketCallbacks(SLinkCallbacks callbacks) {
    SetCallerCallbacks(SERVER_MARKET, callbacks);
}

int NetworkFacade::ConnectMarketDownServer(const std::string& host, int port) {
    return ReplaceAndConnect(SERVER_MARKET_DOWN, host, port);
}

int NetworkFacade::CloseMarketDownServer() {
    return CloseKind(SERVER_MARKET_DOWN);
}

int NetworkFacade::SendMarketDown(const char* data, int length, int msgType) {
    return SendOnKind(SERVER_MARKET_DOWN, data, length, msgType);
}

void NetworkFacade::SetMarketDownCallbacks(SLinkCallbacks callbacks) {
    SetCallerCallbacks(SERVER_MARKET_DOWN, callbacks);
}

SLinkStatus* NetworkFacade::GetMarketDownStatus(SLinkStatus* out) {
    return StatusOf(SERVER_MARKET_DOWN, out);
}

void NetworkFacade::GetMarketDownServer(std::string* host, int* port) {
    ServerOf(SERVER_MARKET_DOWN, host, port);
}

// --- Messages ----------------------------------------------------------------------------------

void NetworkFacade::Post(unsigned msg, uintptr_t wParam, intptr_t lParam) {
    qvEngine::MessageMgr::Instance()->Post(msg, wParam, lParam);
}

void NetworkFacade::SendText(unsigned msg, const std::string& text) {
    qvEngine::MessageMgr::Instance()->Send(msg, LINK_TEXT,
                                           reinterpret_cast<intptr_t>(text.c_str()));
}

// --- Proxy and probes --------------------------------------------------------------------------

int NetworkFacade::SetProxy(const std::string& host, int port, int enabled) {
    SSocksProxy proxy = GetSocksProxy();
    uint32_t address = 0;
    const bool usable = !host.empty() && platform::ResolveHostNow(host, &address) == 0;
    proxy.Host = usable ? host : std::string();
    proxy.Port = usable ? port : 0;
    proxy.Enabled = usable && enabled != 0;
    SetSocksProxy(proxy);
    return usable && enabled == 1 ? 1 : 0;
}

void NetworkFacade::SetProxyUser(const std::string& user, const std::string& password) {
    SSocksProxy proxy = GetSocksProxy();
    proxy.User = user;
    proxy.Password = password;
    SetSocksProxy(proxy);
}

int NetworkFacade::TestConnect(const std::string& host, int port) {
    return TestTcpConnect(host, port, kTestConnectTimeoutMs) ? 1 : 0;
}

CNetSpeedTest* NetworkFacade::CreateSpeedTest() {
    return new NTSyncTcpFunc(speedTests_);
}

int NetworkFacade::GetTradeNetLevel(unsigned latencyMs) {
    return NetLevel(latencyMs);
}

int NetworkFacade::GetMarketNetLevel(unsigned latencyMs) {
    return NetLevel(latencyMs);
}

int NetworkFacade::QueryPublicIP() {
    return static_cast<int>(
        publicIp_.Start(publicIpServer_.Host, publicIpServer_.Port, GetMandatoryInfo()));
}

int NetworkFacade::IsPublicIPDone() {
    return publicIp_.Done() ? 1 : 0;
}

// --- Shared records ----------------------------------------------------------------------------

SMandatoryInfo* NetworkFacade::GetMandatoryInfo() {
    if (!info_) {
        info_ = new SMandatoryInfo;
    }
    return info_.get();
}

SServerList* NetworkFacade::GetServerList() {
    return &servers_;
}

// --- hostLib's command routes ------------------------------------------------------------------

void NetworkFacade::InstallCommandRoutes() {
    for (int k = 0; k < SERVER_KIND_COUNT; ++k) {
        const auto kind = static_cast<EServerKind>(k);
        hostLib::SetLinkSender(KindInfo(kind).CommandLink,
                               [this, kind](const char* data, int length, int msgType) {
                                   return SendOnKind(kind, data, length, msgType);
                               });
    }
    hostLib::SetHeaderSource([this] {
        const SMandatoryInfo& info = *GetMandatoryInfo();
        return hostLib::SCmdHeader{info.InvestorId, info.SessionId, info.SessionKey};
    });
    routesInstalled_ = true;
}

void NetworkFacade::RemoveCommandRoutes() {
    if (!routesInstalled_) {
        return;
    }
    for (int k = 0; k < SERVER_KIND_COUNT; ++k) {
        hostLib::SetLinkSender(KindInfo(static_cast<EServerKind>(k)).CommandLink, {});
    }
    hostLib::SetHeaderSource({});
    routesInstalled_ = false;
}
