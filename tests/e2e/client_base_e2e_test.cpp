// The client-base node as the trading library meets it: the time, network and client-base plug-ins
// loaded through the registry, the authentication sent through the network node's framed link (RC4
// on) to the simulated authentication server, and its answer applied: session values, server
// lists, the server clock, the trade link. Refusals, the forced retry, an unreachable server and
// malformed answers end in a result the observer hears, never in a hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BrokerSession.h"
#include "LoopWait.h"
#include "PluginSuite.h"
#include "SimProcess.h"
#include "hostLib/CommandMgr.h"
#include "hostLib/TDGUID.h"
#include "qvEngine/Log.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/nodes/qvTime.h"
#include "qvEngine/qvCore.h"
#include "qvEngine/session/AuthenInfo.h"

using qvsim::CSimProcess;
using qvsim::LinkMessages;
using qvsim::RefusingPort;
using qvsim::RunLoopUntil;
using qvsim::StartSim;
using Strings = std::vector<std::string>;

namespace {

// Dummy secrets of the real ones' shapes.
constexpr const char* kRc4Key = qvsim::kDummyRc4Key;
constexpr const char* kToken = qvsim::kDummyToken;
// 2024-03-05 12:34:50 at UTC+8.
constexpr unsigned kServerTime = 1709613290;
// The node's failure texts for answers that never came or could not be read.
constexpr char kNoAnswer[] = "认证服务器没有应答";
constexpr char kNotSent[] = "无法连接认证服务器";
constexpr char kMalformed[] = "认证服务器的应答无效";
// How long a command waits for its answer in these tests.
constexpr unsigned kAnswerTimeoutMs = 1500;

// The simulator's command line, its words joined by spaces.
std::string CommandLine(const CSimProcess& sim) {
    std::ifstream in("/proc/" + std::to_string(sim.Pid()) + "/cmdline", std::ios::binary);
    std::string words((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::replace(words.begin(), words.end(), '\0', ' ');
    return words;
}

// Everything the simulator recorded, as text.
std::string RecordText(const CSimProcess& sim) {
    std::string text;
    for (const Json::Value& entry : sim.Records()) {
        text += entry.toStyledString();
    }
    return text;
}

class AuthenRecorder : public qvEngine::IAuthenObserver {
public:
    void Update(SAuthenInfo* info) override { got.emplace_back(info); }
    std::vector<qvEngine::RefPtr<SAuthenInfo>> got;
};

qvEngine::SAuthenInput Investor(const std::string& user,
                                const std::string& password,
                                int force = 0) {
    qvEngine::SAuthenInput input;
    input.Client(user, password, qvEngine::MODE_SIMULATED, force);
    return input;
}

// The three plug-ins, loaded and started once for the suite in the trading library's order.
class ClientBaseE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        suite_ = new qvsim::CPluginSuite({"libqvTime.so", "libqvNetwork.so", "libqvClientBase.so"});
        std::string error;
        ASSERT_TRUE(suite_->Start(kRc4Key, kToken, &error)) << error;
        node_ = qvGetNode<qvClientBase>(NODE_CLIENT_BASE);
        network_ = qvGetNode<qvNetwork>(NODE_NETWORK);
        clock_ = qvGetNode<qvTime>(NODE_TIME);
        ASSERT_TRUE(node_ && network_ && clock_);
        ASSERT_NE(hostLib::CommandMgr::Instance(), nullptr);  // made by the client-base node
        hostLib::CommandMgr::Instance()->SetTimeout(kAnswerTimeoutMs);
        node_->SetClientMode(0);
        node_->SetLoginState(LOGIN_IDLE);
    }
    static void TearDownTestSuite() {
        delete suite_;
        suite_ = nullptr;
    }
    void SetUp() override { ASSERT_NE(node_, nullptr); }
    void TearDown() override {
        if (network_ != nullptr) {
            network_->CloseTradeServer();
            network_->CloseAuthServer();
        }
    }

    // Points the log-in settings' authentication entry at port.
    static void UseAuthServer(int port) {
        qvEngine::ClientLoginInfo* settings = node_->GetClientLoginInfo();
        settings->Line = 1;
        auto& entry = settings->Servers["Trade"];
        entry.CtcHost = "127.0.0.1";
        entry.CtcPort = port;
        entry.CncHost = "127.0.0.1";
        entry.CncPort = RefusingPort();  // the other line is not used
    }

    // One authentication against the server at port; the observer's first result.
    static qvEngine::RefPtr<SAuthenInfo> LogIn(const qvEngine::SAuthenInput& input) {
        AuthenRecorder observer;
        node_->Authenticate(input, &observer);
        const bool heard = RunLoopUntil([&] { return !observer.got.empty(); },
                                        std::chrono::milliseconds(kAnswerTimeoutMs + 5000));
        EXPECT_TRUE(heard);
        return heard ? observer.got[0] : qvEngine::RefPtr<SAuthenInfo>();
    }

    static bool WaitAuthClosed() {
        return RunLoopUntil([] {
            SLinkStatus status;
            return network_->GetAuthStatus(&status)->State == LINKSTATE_CLOSED;
        });
    }

    static qvsim::CPluginSuite* suite_;
    static qvClientBase* node_;
    static qvNetwork* network_;
    static qvTime* clock_;
};

qvsim::CPluginSuite* ClientBaseE2E::suite_ = nullptr;
qvClientBase* ClientBaseE2E::node_ = nullptr;
qvNetwork* ClientBaseE2E::network_ = nullptr;
qvTime* ClientBaseE2E::clock_ = nullptr;

TEST_F(ClientBaseE2E, PassedLogInSetsTheSessionTheServersTheClockAndOpensTheTradeLink) {
    const std::string session = "sk-e2e-0001";
    auto gateway = StartSim("trade_gateway.py", {"--rc4-key", kRc4Key, "--investor-id", "880001",
                                                 "--session-key", session});
    ASSERT_TRUE(gateway);
    const std::string gatewayAddr = "127.0.0.1:" + std::to_string(gateway->Port());
    const std::string password = "e2e-password-0001";
    auto auth = StartSim("auth_server.py", {"--rc4-key",
                                            kRc4Key,
                                            "--token",
                                            kToken,
                                            "--password",
                                            password,
                                            "--session-id",
                                            "31",
                                            "--investor-id",
                                            "880001",
                                            "--session-key",
                                            session,
                                            "--trade-server",
                                            gatewayAddr,
                                            "--query-server",
                                            "127.0.0.2:7002",
                                            "--market-server",
                                            "127.0.0.3:7003",
                                            "--market-server",
                                            "127.0.0.4:7004",
                                            "--market-down-server",
                                            "127.0.0.5:7005",
                                            "--server-time",
                                            std::to_string(kServerTime)});
    ASSERT_TRUE(auth);
    UseAuthServer(auth->Port());

    node_->SetLoginState(LOGIN_BUSY);
    const qvEngine::RefPtr<SAuthenInfo> info = LogIn(Investor("测试用户", password));
    ASSERT_TRUE(info) << auth->Stderr();
    EXPECT_EQ(info->Result, AUTHEN_PASSED);
    EXPECT_EQ(info->Text, "验证通过");
    EXPECT_EQ(info->UserName, "测试用户");
    node_->SetLoginState(LOGIN_DONE);
    EXPECT_EQ(node_->GetLoginState(), LOGIN_DONE);

    // The session values, as the network node keeps them for headers and heartbeats.
    const SMandatoryInfo* facts = network_->GetMandatoryInfo();
    EXPECT_EQ(facts->Authenticated, 1);
    EXPECT_EQ(facts->SessionId, 31);
    EXPECT_EQ(facts->InvestorId, 880001);
    EXPECT_EQ(facts->SessionKey, session);
    EXPECT_EQ(facts->UserName, "测试用户");
    EXPECT_EQ(facts->LoginKind, qvEngine::MODE_SIMULATED);

    const SServerList* servers = network_->GetServerList();
    EXPECT_EQ(servers->Trade, (std::set<SServerAddr>{{"127.0.0.1", gateway->Port()}}));
    EXPECT_EQ(servers->Query, (std::set<SServerAddr>{{"127.0.0.2", 7002}}));
    EXPECT_EQ(servers->Market, (std::set<SServerAddr>{{"127.0.0.3", 7003}, {"127.0.0.4", 7004}}));
    EXPECT_EQ(servers->MarketDown, (std::set<SServerAddr>{{"127.0.0.5", 7005}}));

    // The server clock runs from the answer's time, and the logs now carry it.
    EXPECT_EQ(clock_->GetBaseTime(), kServerTime);
    qvEngine::CLog::instance()->Report("[E2E    ] [服务器时间标记]");
    const std::string log = qvsim::EventLogText();
    const size_t marker = log.rfind("[E2E    ] [服务器时间标记]");
    ASSERT_NE(marker, std::string::npos);
    const size_t lineStart = log.rfind('\n', marker) + 1;
    EXPECT_EQ(log.compare(lineStart, 7, "12:34:5"), 0) << log.substr(lineStart, marker - lineStart);

    // What the server read: the user, the deployment's token, RC4-flagged frames on the
    // authentication route; the password and the token stay out of the log.
    const std::vector<Json::Value> frames = auth->Records("frame");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0]["type"].asInt(), 105);
    EXPECT_EQ(frames[0]["flags"].asInt(), 2);
    EXPECT_EQ(frames[0]["errors"].size(), 0u) << frames[0].toStyledString();
    const Json::Value& request = frames[0]["request"];
    EXPECT_EQ(request["user"].asString(), "测试用户");
    EXPECT_TRUE(request["password_ok"].asBool());
    EXPECT_TRUE(request["token_ok"].asBool());
    EXPECT_EQ(request["line"].asString(), "ctc");
    EXPECT_EQ(request["role"].asString(), "investor");
    EXPECT_EQ(request["version"].asString(), "2.0.2.0");  // this program carries no version
    EXPECT_EQ(request["mode"].asInt(), 1);
    EXPECT_EQ(log.find(password), std::string::npos);
    EXPECT_EQ(log.find(kToken), std::string::npos);
    // Nor do they reach the simulators' command lines or records.
    for (const CSimProcess* sim : {auth.get(), gateway.get()}) {
        const std::string seen = CommandLine(*sim) + RecordText(*sim);
        for (const std::string& secret :
             {std::string(kRc4Key), std::string(kToken), password, session}) {
            EXPECT_EQ(seen.find(secret), std::string::npos) << secret;
        }
    }

    // The command is done: the last user of the authentication link is gone, and the link closed.
    EXPECT_TRUE(WaitAuthClosed());

    // The trade link, as the trading library opens it after a passed authentication; the
    // gateway's heartbeat check shows the session values travel on it.
    LinkMessages messages;
    const SServerAddr& trade = *servers->Trade.begin();
    ASSERT_EQ(node_->ConnectTradeServer(trade.Host, trade.Port), 1);
    ASSERT_TRUE(messages.WaitFor(MSG_LINK_TRADE, LINK_CONNECTED)) << gateway->Stderr();
    messages.got.clear();
    network_->SendTradeHeartbeat();
    ASSERT_TRUE(messages.WaitFor(MSG_LINK_TRADE, LINK_STATE));
    const std::vector<Json::Value> beats = gateway->Records("frame");
    ASSERT_EQ(beats.size(), 1u);
    EXPECT_TRUE(beats[0]["heartbeat"]["ok"].asBool()) << beats[0].toStyledString();
}

TEST_F(ClientBaseE2E, RefusalsAndTheForcedRetryReachTheObserverWithTheServersText) {
    struct SCase {
        Strings Args;
        int Result;
        const char* Text;
    };
    const SCase cases[] = {
        {{"--answer", "refuse", "--refuse-text", "用户名或密码错误"},
         AUTHEN_REFUSED,
         "拒绝登录:用户名或密码错误"},
        {{"--answer", "retry", "--refuse-text", "该帐号已在别处登录"},
         AUTHEN_FORCE_OFFER,
         "拒绝登录:该帐号已在别处登录"},
        {{"--token", "another-token-of-another-client-0000000"},
         AUTHEN_REFUSED,
         "拒绝登录:客户端令牌无效"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Text);
        Strings args = {"--rc4-key", kRc4Key};
        if (std::find(c.Args.begin(), c.Args.end(), "--token") == c.Args.end()) {
            args.insert(args.end(), {"--token", kToken});
        }
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        auto auth = StartSim("auth_server.py", args);
        ASSERT_TRUE(auth);
        UseAuthServer(auth->Port());
        network_->GetServerList()->Trade.insert({"127.0.0.9", 9});  // an earlier log-in's

        const qvEngine::RefPtr<SAuthenInfo> info = LogIn(Investor("测试用户", "pw"));
        ASSERT_TRUE(info) << auth->Stderr();
        EXPECT_EQ(info->Result, c.Result);
        EXPECT_EQ(info->Text, c.Text);
        EXPECT_TRUE(info->UserName.empty());
        EXPECT_TRUE(network_->GetServerList()->Trade.empty());

        // Offered a forced retry, the user logs in again with Force 1 and passes.
        if (c.Result == AUTHEN_FORCE_OFFER) {
            const qvEngine::RefPtr<SAuthenInfo> again = LogIn(Investor("测试用户", "pw", 1));
            ASSERT_TRUE(again);
            EXPECT_EQ(again->Result, AUTHEN_PASSED);
            const std::vector<Json::Value> frames = auth->Records("frame");
            ASSERT_EQ(frames.size(), 2u);
            EXPECT_EQ(frames[1]["request"]["force"].asInt(), 1);
        }
        EXPECT_TRUE(WaitAuthClosed());
    }
}

TEST_F(ClientBaseE2E, MalformedAnswersEndInAFailure) {
    struct SCase {
        Strings Args;
        const char* Text;
    };
    const SCase cases[] = {
        {{"--answer", "not-json"}, kNoAnswer},  // dropped as unreadable: no answer arrives
        {{"--garbage", "payload"}, kNoAnswer}, {{"--answer", "short"}, kMalformed},
        {{"--answer", "no-time"}, kMalformed}, {{"--answer", "bad-types"}, kMalformed},
    };
    clock_->SetServerTime(1000);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Args[0] + " " + c.Args[1]);
        Strings args = {"--rc4-key", kRc4Key, "--token", kToken};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        auto auth = StartSim("auth_server.py", args);
        ASSERT_TRUE(auth);
        UseAuthServer(auth->Port());
        const qvEngine::RefPtr<SAuthenInfo> info = LogIn(Investor("测试用户", "pw"));
        ASSERT_TRUE(info) << auth->Stderr();
        EXPECT_EQ(info->Result, AUTHEN_REFUSED);
        EXPECT_EQ(info->Text, c.Text);
        EXPECT_EQ(clock_->GetBaseTime(), 1000u);
        EXPECT_TRUE(network_->GetServerList()->Trade.empty());
        EXPECT_TRUE(WaitAuthClosed());
    }

    // A list of nothing but bad addresses: the session stands, every address is dropped and
    // logged, and the caller finds no trade server to go on with.
    auto auth =
        StartSim("auth_server.py", {"--rc4-key", kRc4Key, "--token", kToken, "--answer",
                                    "bad-servers", "--server-time", std::to_string(kServerTime)});
    ASSERT_TRUE(auth);
    UseAuthServer(auth->Port());
    const qvEngine::RefPtr<SAuthenInfo> info = LogIn(Investor("测试用户", "pw"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Result, AUTHEN_PASSED);
    const SServerList* servers = network_->GetServerList();
    EXPECT_TRUE(servers->Trade.empty() && servers->Query.empty() && servers->Market.empty() &&
                servers->MarketDown.empty());
    EXPECT_NE(qvsim::EventLogText().find("[忽略无效的服务器地址: trade.example.com:8001]"),
              std::string::npos);
}

// Sets the command layer's answer time-out for a scope and puts the suite's back.
class AnswerTimeout {
public:
    explicit AnswerTimeout(unsigned ms) { hostLib::CommandMgr::Instance()->SetTimeout(ms); }
    ~AnswerTimeout() { hostLib::CommandMgr::Instance()->SetTimeout(kAnswerTimeoutMs); }
};

// A log-in whose authentication link is refused, closed, reset or whose proxy dies hears of it at
// once, with a text naming the link, not after the answer time-out.
TEST_F(ClientBaseE2E, LogInFailsAtOnceWhenItsLinkGoes) {
    const AnswerTimeout patient(30000);
    const std::string linkLost = std::string(hostLib::kLinkLostText) + " 认证服务器";
    struct SCase {
        const char* Name;
        Strings Args;  // of the authentication server; empty: nothing listens
        bool ThroughDyingProxy;
    };
    const SCase cases[] = {
        {"refused", {}, false},
        {"closed on accept", {"--close-after", "0"}, false},
        {"reset on accept", {"--reset-after", "0"}, false},
        {"closed after the request", {"--drop", "--close-after", "1"}, false},
        {"reset after the request", {"--drop", "--reset-after", "1"}, false},
        {"proxy dies", {"--drop"}, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<CSimProcess> auth;
        if (!c.Args.empty()) {
            Strings args = {"--rc4-key", kRc4Key, "--token", kToken};
            args.insert(args.end(), c.Args.begin(), c.Args.end());
            auth = StartSim("auth_server.py", args);
            ASSERT_TRUE(auth);
        }
        std::unique_ptr<CSimProcess> proxy;
        if (c.ThroughDyingProxy) {
            proxy = StartSim("socks5_proxy.py", {"--user", "trader", "--password", "pw-0001"});
            ASSERT_TRUE(proxy);
            ASSERT_EQ(network_->SetProxy("127.0.0.1", proxy->Port(), 1), 1);
            network_->SetProxyUser("trader", "pw-0001");
        }
        UseAuthServer(auth ? auth->Port() : RefusingPort());

        AuthenRecorder observer;
        auto start = std::chrono::steady_clock::now();
        node_->Authenticate(Investor("测试用户", "pw"), &observer);
        if (proxy) {
            // The request went through the proxy to a server that never answers; then the proxy
            // goes away.
            ASSERT_TRUE(RunLoopUntil([&] { return !auth->Records("frame").empty(); }));
            start = std::chrono::steady_clock::now();
            proxy->Stop();
        }
        ASSERT_TRUE(
            RunLoopUntil([&] { return !observer.got.empty(); }, std::chrono::milliseconds(10000)));
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        EXPECT_LT(waited.count(), 5000);
        EXPECT_EQ(observer.got[0]->Result, AUTHEN_REFUSED);
        if (auth) {
            EXPECT_EQ(observer.got[0]->Text, linkLost);
        } else {  // refused at once by the kernel, or on the connection's first event
            EXPECT_TRUE(observer.got[0]->Text == linkLost || observer.got[0]->Text == kNotSent)
                << observer.got[0]->Text;
        }
        EXPECT_EQ(hostLib::CommandMgr::Instance()->PendingCount(), 0u);
        EXPECT_TRUE(WaitAuthClosed());
        if (proxy) {
            network_->SetProxy("", 0, 0);
            network_->SetProxyUser("", "");
        }
    }
}

// A processor that counts the pushes of one code.
class PushCounter : public hostLib::ICommand {
public:
    int ProcessFeedback(Json::Value&) override {
        ++count;
        return 2;
    }
    void BuildRequest() override {}
    std::string GetDescription() override { return "push counter"; }
    int count = 0;
};

// A server on another link (the market links are in clear) answers every identifier this process
// may have handed out while the log-in waits: none of it reaches the log-in, whose own answer
// then sets the session as the authentication server said.
TEST_F(ClientBaseE2E, AnswersFromOtherLinksCannotForgeTheLogIn) {
    const AnswerTimeout patient(30000);
    // The next identifiers of this run: the log-in's is among those forged.
    const uint64_t next = hostLib::TDGUID().Value() + 1;
    auto gateway = StartSim("trade_gateway.py", {"--rc4-key", kRc4Key});
    ASSERT_TRUE(gateway);
    const std::string release = suite_->Folder() + "/release-answer";
    auto auth = StartSim("auth_server.py",
                         {"--rc4-key", kRc4Key, "--token", kToken, "--session-id", "41",
                          "--investor-id", "880041", "--session-key", "sk-real-0041",
                          "--trade-server", "127.0.0.1:" + std::to_string(gateway->Port()),
                          "--server-time", std::to_string(kServerTime), "--hold-until", release});
    ASSERT_TRUE(auth);
    auto forger = StartSim("forged_answers.py", {"--first", std::to_string(next), "--last",
                                                 std::to_string(next + 2999)});
    ASSERT_TRUE(forger);
    UseAuthServer(auth->Port());
    qvEngine::RefPtr<PushCounter> marks = new PushCounter;
    hostLib::CommandMgr::Instance()->Reg4Processor({99999, 99999}, marks.get());

    AuthenRecorder observer;
    node_->Authenticate(Investor("测试用户", "pw"), &observer);
    ASSERT_TRUE(RunLoopUntil([&] { return !auth->Records("frame").empty(); }));
    // The market-authentication link shares the authentication link's entry point; the market
    // link has its own.
    ASSERT_EQ(network_->ConnectMarketAuthServer("127.0.0.1", forger->Port()), 1);
    network_->SetMarketAuthCallbacks({&hostLib::CommandMgr::ProcessAuthenFeedBack, nullptr});
    ASSERT_EQ(network_->ConnectMarketServer("127.0.0.1", forger->Port()), 1);
    network_->SetMarketCallbacks({&hostLib::CommandMgr::ProcessMarketFeedBack, nullptr});
    ASSERT_TRUE(RunLoopUntil([&] { return marks->count == 2 || !observer.got.empty(); },
                             std::chrono::milliseconds(20000)));
    EXPECT_TRUE(observer.got.empty()) << "a forged answer reached the log-in";

    std::ofstream(release).close();
    ASSERT_TRUE(RunLoopUntil([&] { return !observer.got.empty(); }));
    EXPECT_EQ(observer.got[0]->Result, AUTHEN_PASSED);
    const SMandatoryInfo* facts = network_->GetMandatoryInfo();
    EXPECT_EQ(facts->SessionId, 41);
    EXPECT_EQ(facts->InvestorId, 880041);
    EXPECT_EQ(facts->SessionKey, "sk-real-0041");
    EXPECT_EQ(network_->GetServerList()->Trade,
              (std::set<SServerAddr>{{"127.0.0.1", gateway->Port()}}));
    EXPECT_EQ(clock_->GetBaseTime(), kServerTime);
    network_->CloseMarketAuthServer();
    network_->CloseMarketServer();
    std::filesystem::remove(release);
}

// A server floods a link with frames nobody waits for: each is dropped, and the event log takes a
// few lines a second of them and a count of the rest, not one line each.
TEST_F(ClientBaseE2E, AFloodOfUnclaimedFramesLeavesTheLogSmall) {
    constexpr int kFrames = 30000;  // a line each would be some 2.5 MB
    auto flood = StartSim("forged_answers.py",
                          {"--first", "1000000000", "--last",
                           std::to_string(1000000000 + kFrames - 1), "--code", "424242"});
    ASSERT_TRUE(flood);
    qvEngine::RefPtr<PushCounter> marks = new PushCounter;
    hostLib::CommandMgr::Instance()->Reg4Processor({99999, 99999}, marks.get());
    const std::string path = qvEngine::CLog::instance()->Path();
    // Drop lines of an earlier test share the limit's kind: let their window end first, so the
    // flood's own first lines are written.
    RunLoopUntil([] { return false; }, std::chrono::milliseconds(1100));
    const auto sizeBefore = std::filesystem::file_size(path);

    ASSERT_EQ(network_->ConnectMarketServer("127.0.0.1", flood->Port()), 1);
    network_->SetMarketCallbacks({&hostLib::CommandMgr::ProcessMarketFeedBack, nullptr});
    ASSERT_TRUE(RunLoopUntil([&] { return marks->count == 1; }, std::chrono::milliseconds(60000)));
    // A line after the second is over tells how many were held back.
    RunLoopUntil([] { return false; }, std::chrono::milliseconds(1100));
    network_->CloseMarketServer();
    qvEngine::CLog::instance()->Report("[Test] [flood over]");

    const auto grown = std::filesystem::file_size(path) - sizeBefore;
    EXPECT_LT(grown, 64u * 1024) << "the log grew by " << grown << " bytes";
    const std::string text = qvsim::EventLogText();
    const std::string dropped = "[Command] [丢弃无人接收的数据 代码:424242]";
    size_t lines = 0;
    for (size_t at = text.find(dropped); at != std::string::npos; at = text.find(dropped, at + 1)) {
        ++lines;
    }
    EXPECT_GE(lines, 1u);
    EXPECT_LT(lines, 200u);
    EXPECT_NE(text.find("已省略"), std::string::npos);
}

}  // namespace
