// The network node as the other modules meet it: the plug-in loaded through the registry, hostLib's
// commands sent through its links to the simulated servers and their answers coming back, directly
// and through the SOCKS5 proxy; the trade heartbeat; the peer's close and reset; the public-IP
// query.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FakeMarketNode.h"
#include "LoopWait.h"
#include "NetTestSupport.h"
#include "RefusingPort.h"
#include "SimProcess.h"
#include "hostLib/Command.h"
#include "hostLib/CommandLinks.h"
#include "hostLib/CommandMgr.h"
#include "hostLib/DeploySettings.h"
#include "qvEngine/Log.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/qvCore.h"

using qvsim::CSimProcess;
using qvsim::RunLoopUntil;
using Strings = std::vector<std::string>;
using nettest::EventLogCount;
using nettest::LinkMessages;

namespace {

// A dummy key of the real key's shape (38 lower-case letters and digits).
constexpr char kRc4Key[] = "0123456789abcdefghijklmnopqrstuvwxyz01";

std::unique_ptr<CSimProcess> StartSim(const std::string& script, const Strings& args = {}) {
    std::string error;
    std::unique_ptr<CSimProcess> sim = CSimProcess::Start(script, args, &error);
    EXPECT_TRUE(sim) << error;
    return sim;
}

// Writes the deployment settings the node reads in Init (mode 0600, as the reader demands).
void WriteDeploySettings(const std::string& publicIpHost, int publicIpPort) {
    Json::Value settings(Json::objectValue);
    settings["rc4_key"] = kRc4Key;
    settings["public_ip_server"]["host"] = publicIpHost;
    settings["public_ip_server"]["port"] = publicIpPort;
    const std::string path = hostLib::DeploySettingsPath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::filesystem::remove(path);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << path;
    const std::string text = qvEngine::JsonText::Write(settings);
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
}

// A command whose answer is whatever comes back for its identifier: the echo of its request.
class CEchoCmd : public hostLib::ICommand {
public:
    static constexpr int kCode = 7001;

    CEchoCmd(unsigned link, unsigned msgType) : link_(link), msgType_(msgType) {}

    int ProcessFeedback(Json::Value& answer) override {
        Answer = answer;
        ++Answers;
        return 2;
    }
    void BuildRequest() override {
        Json::Value body(Json::objectValue);
        body["text"] = "行情 测试";  // travels in GBK and comes back as UTF-8
        SetRequest(StandardRequest(kCode, body));
    }
    std::string GetDescription() override { return "echo"; }
    void GetCmdPath(unsigned& msgType, unsigned& link) override {
        msgType = msgType_;
        link = link_;
    }

    Json::Value Answer;
    int Answers = 0;

private:
    unsigned link_;
    unsigned msgType_;
};

unsigned g_closedCount = 0;
int g_closedError = -1;
void RecordClosed(int error) {
    ++g_closedCount;
    g_closedError = error;
}

// One framed link kind as its callers drive it.
struct SKind {
    const char* Name;
    unsigned CommandLink;
    int Flags;  // what the node puts on its frames
    // Connects the kind to port and sets its callbacks as its caller does; 1 when started.
    int (*Connect)(qvNetwork& node, int port);
    SLinkStatus* (qvNetwork::*Status)(SLinkStatus*);
    unsigned Message;  // posts LINK_CONNECTED under this number; 0 for none
};

int ConnectAuth(qvNetwork& node, int port) {
    const int started = node.ConnectAuthServer("127.0.0.1", port);
    node.SetAuthCallbacks({&hostLib::CommandMgr::ProcessAuthenFeedBack, &RecordClosed});
    return started;
}
int ConnectTrade(qvNetwork& node, int port) {
    const int started = node.ConnectTradeServer("127.0.0.1", port);
    node.SetTradeDataCallback(&hostLib::CommandMgr::ProcessCmdFeedBack);
    return started;
}
// The query link opens for its first user, as the query commands use it.
class CQueryUser : public IPnPNetUser {};
CQueryUser g_queryUser;
int ConnectQuery(qvNetwork& node, int port) {
    node.RemoveQueryUser(&g_queryUser);  // the last user leaving closes the link
    node.GetServerList()->Query = {{"127.0.0.1", port}};
    node.AddQueryUser(&g_queryUser);
    SLinkStatus status;
    return node.GetQueryStatus(&status)->State == LINKSTATE_CLOSED ? 0 : 1;
}
int ConnectMarketAuth(qvNetwork& node, int port) {
    const int started = node.ConnectMarketAuthServer("127.0.0.1", port);
    node.SetMarketAuthCallbacks({&hostLib::CommandMgr::ProcessAuthenFeedBack, &RecordClosed});
    return started;
}
int ConnectMarket(qvNetwork& node, int port) {
    const int started = node.ConnectMarketServer("127.0.0.1", port);
    node.SetMarketCallbacks({&hostLib::CommandMgr::ProcessMarketFeedBack, &RecordClosed});
    return started;
}
int ConnectMarketDown(qvNetwork& node, int port) {
    const int started = node.ConnectMarketDownServer("127.0.0.1", port);
    node.SetMarketDownCallbacks({&hostLib::CommandMgr::ProcessMarketDownFeedBack, &RecordClosed});
    return started;
}

const std::vector<SKind> kKinds = {
    {"auth", hostLib::CMD_LINK_AUTH, 2, &ConnectAuth, &qvNetwork::GetAuthStatus, MSG_LINK_AUTH},
    {"trade", hostLib::CMD_LINK_TRADE, 2, &ConnectTrade, &qvNetwork::GetTradeStatus,
     MSG_LINK_TRADE},
    {"query", hostLib::CMD_LINK_QUERY, 2, &ConnectQuery, &qvNetwork::GetQueryStatus, 0},
    {"market auth", hostLib::CMD_LINK_MARKET_AUTH, 0, &ConnectMarketAuth,
     &qvNetwork::GetMarketAuthStatus, 0},
    {"market", hostLib::CMD_LINK_MARKET, 0, &ConnectMarket, &qvNetwork::GetMarketStatus,
     MSG_LINK_MARKET_SERVER},
    {"market download", hostLib::CMD_LINK_MARKET_DOWN, 0, &ConnectMarketDown,
     &qvNetwork::GetMarketDownStatus, MSG_LINK_MARKET_DOWN},
};

// The plug-in, loaded and started once for the whole suite as the trading library does.
class NetworkNodeE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WriteDeploySettings("", 6700);
        core_ = new qvCore;
        ASSERT_EQ(core_->LoadqvModule("libqvNetwork.so"), 1);
        node_ = qvGetNode<qvNetwork>(NODE_NETWORK);
        ASSERT_NE(node_, nullptr);
        core_->InitNodes();
        commands_ = new hostLib::CommandMgr;
        SMandatoryInfo* info = node_->GetMandatoryInfo();
        info->InvestorId = 4242;
        info->SessionId = 77;
        info->SessionKey = "sess-key-0001";
    }
    static void TearDownTestSuite() {
        delete commands_;
        if (core_ != nullptr) {
            core_->ReleaseNodes();
            core_->UnLoadqvModule("libqvNetwork.so");
        }
        delete core_;
        core_ = nullptr;
        node_ = nullptr;
    }
    void SetUp() override { ASSERT_NE(node_, nullptr); }
    void TearDown() override {
        node_->SetProxy("", 0, 0);
        node_->SetProxyUser("", "");
    }

    static void CloseAll() {
        node_->CloseAuthServer();
        node_->CloseTradeServer();
        node_->RemoveQueryUser(&g_queryUser);
        node_->CloseMarketAuthServer();
        node_->CloseMarketServer();
        node_->CloseMarketDownServer();
    }

    static bool WaitConnected(const SKind& kind) {
        return RunLoopUntil([&] {
            SLinkStatus status;
            return (node_->*kind.Status)(&status)->State == LINKSTATE_CONNECTED;
        });
    }

    // Sends one command over the kind's link and checks what comes back.
    static void ExpectEchoedCommand(const SKind& kind, CSimProcess& server, unsigned msgType) {
        qvEngine::RefPtr<CEchoCmd> cmd = new CEchoCmd(kind.CommandLink, msgType);
        ASSERT_EQ(commands_->PushCommand(cmd.get()), 1);
        cmd->BuildRequest();
        ASSERT_EQ(cmd->SendOut(), CMD_RET_SENT);
        ASSERT_TRUE(RunLoopUntil([&] { return cmd->Answers > 0; })) << server.Stderr();
        const Json::Value& answer = cmd->Answer;
        EXPECT_EQ(answer[0].asInt(), CEchoCmd::kCode);
        EXPECT_EQ(answer[1].asString(), cmd->GetIdText());
        // The header is the node's session record.
        EXPECT_EQ(qvEngine::JsonText::Write(answer[2]), "[4242,77,\"sess-key-0001\"]");
        EXPECT_EQ(answer[3]["text"].asString(), "行情 测试");

        std::vector<Json::Value> frames = server.Records("frame");
        ASSERT_FALSE(frames.empty());
        const Json::Value& last = frames.back();
        EXPECT_EQ(last["type"].asUInt(), msgType);
        EXPECT_EQ(last["flags"].asInt(), kind.Flags);
        EXPECT_TRUE(last["header_ok"].asBool());
    }

    static qvCore* core_;
    static qvNetwork* node_;
    static hostLib::CommandMgr* commands_;
};

qvCore* NetworkNodeE2E::core_ = nullptr;
qvNetwork* NetworkNodeE2E::node_ = nullptr;
hostLib::CommandMgr* NetworkNodeE2E::commands_ = nullptr;

TEST_F(NetworkNodeE2E, EachLinkKindCarriesCommandsDirectly) {
    auto server = StartSim("frame_echo.py", {"--rc4-key", kRc4Key});
    ASSERT_TRUE(server);
    unsigned msgType = 101;
    for (const SKind& kind : kKinds) {
        SCOPED_TRACE(kind.Name);
        LinkMessages messages;
        ASSERT_EQ(kind.Connect(*node_, server->Port()), 1);
        ASSERT_TRUE(WaitConnected(kind));
        if (kind.Message != 0) {
            EXPECT_TRUE(messages.WaitFor({kind.Message, LINK_CONNECTED, 0}));
        }
        ExpectEchoedCommand(kind, *server, ++msgType);
    }
    // Where the node connected is on the network-check board for NetCheck.
    EXPECT_GE(EventLogCount(
                  "[Network] [尝试连接 行情下载 127.0.0.1:" + std::to_string(server->Port()) + "]"),
              1);
    CloseAll();
}

TEST_F(NetworkNodeE2E, EachLinkKindCarriesCommandsThroughTheProxy) {
    auto server = StartSim("frame_echo.py", {"--rc4-key", kRc4Key});
    auto proxy = StartSim("socks5_proxy.py", {"--user", "trader", "--password", "pw-0001"});
    ASSERT_TRUE(server && proxy);
    EXPECT_EQ(node_->SetProxy("127.0.0.1", proxy->Port(), 1), 1);
    node_->SetProxyUser("trader", "pw-0001");
    unsigned msgType = 201;
    for (const SKind& kind : kKinds) {
        SCOPED_TRACE(kind.Name);
        ASSERT_EQ(kind.Connect(*node_, server->Port()), 1);
        ASSERT_TRUE(WaitConnected(kind)) << proxy->Stderr();
        ExpectEchoedCommand(kind, *server, ++msgType);
    }
    // Every link went through the proxy, with the user and password.
    const std::vector<Json::Value> auths = proxy->Records("auth");
    ASSERT_EQ(auths.size(), kKinds.size());
    for (const Json::Value& auth : auths) {
        EXPECT_EQ(auth["user"].asString(), "trader");
    }
    EXPECT_EQ(proxy->Records("request").size(), kKinds.size());
    EXPECT_EQ(server->Records("connect").size(), kKinds.size());
    CloseAll();
}

TEST_F(NetworkNodeE2E, TradeHeartbeatIsAnsweredAndItsLatencyKept) {
    auto gateway =
        StartSim("trade_gateway.py", {"--rc4-key", kRc4Key, "--investor-id", "4242",
                                      "--session-key", "sess-key-0001", "--heartbeat-delay", "60"});
    ASSERT_TRUE(gateway);
    LinkMessages messages;
    ASSERT_EQ(ConnectTrade(*node_, gateway->Port()), 1);
    ASSERT_TRUE(messages.WaitFor({MSG_LINK_TRADE, LINK_CONNECTED, 0}));
    SLinkStatus status;
    EXPECT_EQ(node_->GetTradeStatus(&status)->LatencyMs, -1);

    const int pongs = EventLogCount("[PONG   ] [心跳 交易服务器]");
    for (int round = 0; round < 2; ++round) {
        messages.got.clear();
        const auto sent = std::chrono::steady_clock::now();
        node_->SendTradeHeartbeat();
        ASSERT_TRUE(messages.WaitFor({MSG_LINK_TRADE, LINK_STATE, 0})) << gateway->Stderr();
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - sent);
        node_->GetTradeStatus(&status);
        // The gateway's 60 ms delay, counted on the node's millisecond tick: a difference of two
        // truncated readings falls short of the true time by up to one tick. At most the time this
        // test waited, however loaded the machine.
        EXPECT_GE(status.LatencyMs, 60 - 1);
        EXPECT_LE(status.LatencyMs, waited.count() + 1);
    }
    EXPECT_EQ(EventLogCount("[PONG   ] [心跳 交易服务器]"), pongs + 2);

    // The gateway read [3, [investor id, session key]] with its line feed and zero byte.
    std::vector<Json::Value> frames = gateway->Records("frame");
    ASSERT_EQ(frames.size(), 2u);
    for (const Json::Value& frame : frames) {
        EXPECT_EQ(frame["type"].asInt(), 3);
        EXPECT_EQ(frame["flags"].asInt(), 0);
        EXPECT_TRUE(frame["heartbeat"]["ok"].asBool()) << frame["heartbeat"].toStyledString();
        EXPECT_TRUE(frame["heartbeat"]["line_feed"].asBool());
    }
    node_->CloseTradeServer();
}

TEST_F(NetworkNodeE2E, PeerCloseAndResetReachTheCallersWithTheirCodes) {
    struct SCase {
        const char* Switch;
        int Error;
    };
    for (const SCase& c : {SCase{"--close-after", 0}, SCase{"--reset-after", 10054}}) {
        SCOPED_TRACE(c.Switch);
        auto server = StartSim("frame_echo.py", {"--rc4-key", kRc4Key, c.Switch, "1"});
        ASSERT_TRUE(server);

        // Trade: the node's own close callback posts the code.
        LinkMessages messages;
        ASSERT_EQ(ConnectTrade(*node_, server->Port()), 1);
        ASSERT_TRUE(WaitConnected(kKinds[1]));
        const char frame[] = "[1]";
        ASSERT_EQ(node_->SendTrade(frame, 3, 101), 1);
        EXPECT_TRUE(messages.WaitFor({MSG_LINK_TRADE, LINK_CLOSED, c.Error})) << server->Stderr();
        SLinkStatus status;
        EXPECT_EQ(node_->GetTradeStatus(&status)->State, LINKSTATE_CLOSED);

        // Query: the same, and the users are forgotten.
        ASSERT_EQ(ConnectQuery(*node_, server->Port()), 1);
        ASSERT_TRUE(WaitConnected(kKinds[2]));
        ASSERT_EQ(node_->SendQuery(frame, 3, 101), 1);
        EXPECT_TRUE(messages.WaitFor({MSG_LINK_QUERY, LINK_CLOSED, c.Error}));

        // Market download: the caller's close callback hears it.
        g_closedCount = 0;
        ASSERT_EQ(ConnectMarketDown(*node_, server->Port()), 1);
        ASSERT_TRUE(WaitConnected(kKinds[5]));
        ASSERT_EQ(node_->SendMarketDown(frame, 3, 101), 1);
        EXPECT_TRUE(RunLoopUntil([] { return g_closedCount > 0; }));
        EXPECT_EQ(g_closedError, c.Error);
    }
}

TEST_F(NetworkNodeE2E, RefusedConnectionAndOwnCloseArePostedAsLinkEvents) {
    int port = 0;
    {
        auto gone = StartSim("frame_echo.py");
        ASSERT_TRUE(gone);
        port = gone->Port();
    }  // nothing listens there any more
    LinkMessages messages;
    const int failures = EventLogCount("[Network] [连接失败 行情服务器 错误代码:");
    ASSERT_EQ(ConnectMarket(*node_, port), 1);  // started; refused later
    EXPECT_TRUE(messages.WaitFor({MSG_LINK_MARKET_SERVER, LINK_ERROR, LINKEV_CONNECT_FAILED}));
    EXPECT_EQ(EventLogCount("[Network] [连接失败 行情服务器 错误代码:"), failures + 1);

    auto server = StartSim("frame_echo.py");
    ASSERT_TRUE(server);
    ASSERT_EQ(ConnectMarket(*node_, server->Port()), 1);
    ASSERT_TRUE(WaitConnected(kKinds[4]));
    messages.got.clear();
    EXPECT_EQ(node_->CloseMarketServer(), 1);
    EXPECT_TRUE(messages.WaitFor({MSG_LINK_MARKET_SERVER, LINK_ERROR, LINKEV_CLOSED}));
    // Sending on the closed link is refused.
    EXPECT_EQ(node_->SendMarket("[1]", 3, 101), kNetSendFailed);
}

// Each way a proxy refuses a link is logged with its stage and the proxy's answer, and the close
// that follows names the refusal, not an error code 0. The proxy is the simulated one, refusing as
// a real one does; the link is the trade link.
TEST_F(NetworkNodeE2E, AProxysRefusalIsLoggedWithItsAnswer) {
    const int deadPort = qvsim::RefusingPort();  // the proxy's connect is refused there
    ASSERT_NE(deadPort, 0);
    auto server = StartSim("frame_echo.py", {"--rc4-key", kRc4Key});
    ASSERT_TRUE(server);
    struct SCase {
        const char* Name;
        Strings ProxyArgs;
        const char* Password;  // the client's
        bool DeadTarget;
        std::string Line;
        std::string Closed;
    };
    const std::string closed = "[Network] [连接关闭 交易服务器 ";
    const SCase cases[] = {
        {"no acceptable method",
         {"--refuse", "method"},
         "",
         false,
         "[Network] [握手失败 交易服务器 socks代理-握手过程失败 回复代码:255 "
         "代理不接受所提供的认证方式]",
         closed + "socks代理-握手过程失败]"},
        {"a password is wanted, none offered",
         {"--user", "trader", "--password", "pw-1"},
         "",
         false,
         "[Network] [握手失败 交易服务器 socks代理-握手过程失败 回复代码:255 "
         "代理不接受所提供的认证方式]",
         closed + "socks代理-握手过程失败]"},
        {"wrong password",
         {"--user", "trader", "--password", "pw-1"},
         "guess",
         false,
         "[Network] [认证失败 交易服务器 socks代理-认证过程失败 回复代码:1 用户名或密码错误]",
         closed + "socks代理-认证过程失败]"},
        {"wrong password, another status",
         {"--user", "trader", "--password", "pw-1", "--auth-status", "0x10"},
         "guess",
         false,
         "[Network] [认证失败 交易服务器 socks代理-认证过程失败 回复代码:16 用户名或密码错误]",
         closed + "socks代理-认证过程失败]"},
        {"target refused",
         {},
         "",
         true,
         "[Network] [连接出错 交易服务器 socks代理-连接过程失败 回复代码:5 目标拒绝连接]",
         closed + "socks代理-连接过程失败]"},
        {"not allowed by the proxy's rules",
         {"--refuse", "connect", "--refuse-code", "2"},
         "",
         false,
         "[Network] [连接出错 交易服务器 socks代理-连接过程失败 回复代码:2 规则不允许连接]",
         closed + "socks代理-连接过程失败]"},
        {"host unreachable",
         {"--refuse", "connect", "--refuse-code", "4"},
         "",
         false,
         "[Network] [连接出错 交易服务器 socks代理-连接过程失败 回复代码:4 主机不可达]",
         closed + "socks代理-连接过程失败]"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto proxy = StartSim("socks5_proxy.py", c.ProxyArgs);
        ASSERT_TRUE(proxy);
        EXPECT_EQ(node_->SetProxy("127.0.0.1", proxy->Port(), 1), 1);
        node_->SetProxyUser(*c.Password != '\0' ? "trader" : "", c.Password);
        const int port = c.DeadTarget ? deadPort : server->Port();
        const std::string trying =
            "[Network] [尝试连接 交易服务器 127.0.0.1:" + std::to_string(port) +
            " socks代理:(127.0.0.1:" + std::to_string(proxy->Port()) + ")]";
        const int tried = EventLogCount(trying);
        const int lines = EventLogCount(c.Line);
        const int closes = EventLogCount(c.Closed);
        LinkMessages messages;
        ASSERT_EQ(ConnectTrade(*node_, port), 1);
        ASSERT_TRUE(RunLoopUntil([&] { return EventLogCount(c.Closed) > closes; },
                                 std::chrono::seconds(60)))
            << proxy->Stderr();
        EXPECT_EQ(EventLogCount(trying), tried + 1);
        EXPECT_EQ(EventLogCount(c.Line), lines + 1);

        EXPECT_TRUE(messages.WaitFor({MSG_LINK_TRADE, LINK_CLOSED, 0}));
        node_->CloseTradeServer();
    }
}

// The peer's orderly close, a send on the closed link and a server name the proxy mode cannot
// resolve here: each line names that cause, none a stale or meaningless code.
TEST_F(NetworkNodeE2E, ACloseASendAndALookUpNameTheirCauses) {
    auto server = StartSim("frame_echo.py", {"--rc4-key", kRc4Key, "--close-after", "1"});
    ASSERT_TRUE(server);
    const std::string ended = "[Network] [接收结束 交易服务器 对方关闭连接]";
    const std::string closed = "[Network] [连接关闭 交易服务器 对方关闭连接]";
    const std::string notSent = "[Network] [发送失败 交易服务器 错误代码:通信未连接]";
    const std::string oldEnded = "[Network] [接收出错 交易服务器 错误代码:未知错误:0]";
    const int endings = EventLogCount(ended);
    const int oldEndings = EventLogCount(oldEnded);
    const int closes = EventLogCount(closed);
    const int refusals = EventLogCount(notSent);
    ASSERT_EQ(ConnectTrade(*node_, server->Port()), 1);
    ASSERT_TRUE(WaitConnected(kKinds[1]));
    ASSERT_EQ(node_->SendTrade("[1]", 3, 101), 1);
    ASSERT_TRUE(
        RunLoopUntil([&] { return EventLogCount(closed) > closes; }, std::chrono::seconds(60)));
    // The end of the stream comes as a read of no bytes or as the close event, as it happens to
    // arrive: only the first writes a line of its own.
    EXPECT_LE(EventLogCount(ended), endings + 1);
    EXPECT_EQ(EventLogCount(oldEnded), oldEndings);
    EXPECT_EQ(node_->SendTrade("[1]", 3, 101), kNetSendFailed);
    EXPECT_EQ(EventLogCount(notSent), refusals + 1);
    node_->CloseTradeServer();

    // Through the proxy the server's name is resolved here; an IPv6 text has no IPv4 address.
    auto proxy = StartSim("socks5_proxy.py");
    ASSERT_TRUE(proxy);
    EXPECT_EQ(node_->SetProxy("127.0.0.1", proxy->Port(), 1), 1);
    const std::string unresolved =
        "[Network] [连接失败 交易服务器 无法解析服务器地址 ::1 错误代码:";
    const int lookups = EventLogCount(unresolved);
    EXPECT_EQ(node_->ConnectTradeServer("::1", server->Port()), 0);
    EXPECT_EQ(EventLogCount(unresolved), lookups + 1);
    EXPECT_EQ(EventLogCount("[Network] [连接失败 交易服务器 无法解析服务器地址 ::1 错误代码:0]"),
              0);
    EXPECT_EQ(proxy->Records("greeting").size(), 0u);
}

TEST_F(NetworkNodeE2E, RealTimeLinkOfEachModeCarriesQuotesToTheMarketNode) {
    ScopedFakeMarket market;  // in the registry the plug-in was loaded into
    market->SetInstrumentNumber(42, "rb2410");
    auto server = StartSim("realtime_server.py", {"--instrument", "rb2410=42"});
    ASSERT_TRUE(server);
    for (int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        market->quotes.clear();
        LinkMessages messages;
        node_->SetRealMarketMode(mode);
        ASSERT_EQ(node_->ConnectRealMarket("127.0.0.1", server->Port(mode != 0 ? 0 : 1)), 1);
        ASSERT_TRUE(messages.WaitFor({MSG_LINK_MARKET, LINK_CONNECTED, 0})) << server->Stderr();
        SRealMarketCmd sub;
        sub.Code = RM_SUB;
        sub.Items = {"rb2410"};
        EXPECT_EQ(node_->SendRealMarketCmd(&sub), 1);
        ASSERT_TRUE(RunLoopUntil([&] { return !market->quotes.empty(); })) << server->Stderr();
        EXPECT_EQ(market->quotes[0].Code, "rb2410");
        RealMarketCodes subscribed;
        node_->GetRealMarketSubscriptions(subscribed);
        EXPECT_EQ(subscribed, RealMarketCodes{"rb2410"});
        SLinkStatus status;
        EXPECT_EQ(node_->GetRealMarketStatus(&status)->State, LINKSTATE_CONNECTED);
        EXPECT_EQ(node_->CloseRealMarket(), 1);
        EXPECT_EQ(node_->GetRealMarketStatus(&status)->State, LINKSTATE_CLOSED);
    }
}

TEST_F(NetworkNodeE2E, SpeedTestOfTheNodeRunsAndReportsByMessage) {
    auto server = StartSim("realtime_server.py");
    ASSERT_TRUE(server);
    struct SListener : qvEngine::MsgObserver {
        int OnMessage(unsigned, uintptr_t, intptr_t lParam) override {
            results.push_back(static_cast<int>(lParam));
            return 1;
        }
        std::vector<int> results;
    } listener;
    qvEngine::MessageMgr::Instance()->Reg(&listener, MSG_MARKET_SPEED_TEST);
    std::unique_ptr<CNetSpeedTest> test(node_->CreateSpeedTest());
    ASSERT_NE(test, nullptr);
    test->SetServer({"127.0.0.1", server->Port()});
    test->SetResultMsg(MSG_MARKET_SPEED_TEST);
    EXPECT_NE(test->Start(), 0);
    EXPECT_TRUE(RunLoopUntil([&] { return listener.results.size() == 5; }));
    qvEngine::MessageMgr::Instance()->UnReg(&listener);
    EXPECT_EQ(listener.results, (std::vector<int>{SPEED_SAMPLE, SPEED_REPLY, SPEED_REPLY,
                                                  SPEED_REPLY, SPEED_FINISHED}));
    // The ping carried the node's session values.
    const auto pings = server->Records("request");
    ASSERT_FALSE(pings.empty());
    EXPECT_EQ(qvEngine::JsonText::Write(pings[0]["json"][1]), "[77,4242,\"sess-key-0001\"]");
}

class PublicIpE2E : public NetworkNodeE2E {
protected:
    // Runs one query against the service started with args; returns the address afterwards.
    static std::string Query(const Strings& args, int timeoutMs = 3000) {
        auto service = StartSim("public_ip.py", args);
        if (!service) {
            return "<no service>";
        }
        WriteDeploySettings("127.0.0.1", service->Port());
        node_->Init();  // reads the settings again
        node_->GetMandatoryInfo()->PublicIP = "0.0.0.0";
        EXPECT_GT(node_->QueryPublicIP(), 0);
        // The done flag stays set after the first query; this query has ended once the service
        // saw the connection go (it holds it until the node closes it, the reset case aside).
        EXPECT_TRUE(RunLoopUntil([&] { return !service->Records("close").empty(); },
                                 std::chrono::milliseconds(timeoutMs)));
        EXPECT_EQ(node_->IsPublicIPDone(), 1);
        return node_->GetMandatoryInfo()->PublicIP;
    }
};

TEST_F(PublicIpE2E, AddressIsTakenWholeAndOnlyWhenItIsOne) {
    EXPECT_EQ(Query({}), "127.0.0.1");
    EXPECT_EQ(Query({"--split"}), "127.0.0.1");  // "1", "2", "7" ... until the service closes
    EXPECT_EQ(Query({"--text", "203.0.113.9\r\n"}), "203.0.113.9");
    EXPECT_EQ(Query({"--garbage"}), "0.0.0.0");
    EXPECT_EQ(Query({"--text", std::string(300, '1')}), "0.0.0.0");
    EXPECT_EQ(Query({"--text", "10.0.0.1 or so"}), "0.0.0.0");
    EXPECT_EQ(Query({"--reset"}), "0.0.0.0");
}

TEST_F(PublicIpE2E, ServiceThatStaysOpenIsEndedByTheTimer) {
    EXPECT_EQ(Query({"--keep-open"}, 8000), "127.0.0.1");
}

TEST_F(PublicIpE2E, WithoutAServiceTheQueryIsDoneAtOnce) {
    WriteDeploySettings("", 6700);
    node_->Init();
    EXPECT_EQ(node_->QueryPublicIP(), 0);
    EXPECT_EQ(node_->IsPublicIPDone(), 1);
}

}  // namespace
