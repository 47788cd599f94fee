// The network module's TCP socket against the simulated echo server and SOCKS5 proxy: what its
// owner hears, directly and through the proxy, when all goes well and at every failure.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/tcp.h>

#include <memory>
#include <string>
#include <vector>

#include "LoopWait.h"
#include "RefusingPort.h"
#include "SimProcess.h"
#include "SocksTestSupport.h"
#include "platform/SocketError.h"
#include "qvEngine/LinkStatus.h"

using qvsim::CSimProcess;
using qvsim::RunLoopUntil;
using Strings = std::vector<std::string>;

namespace {

class SocksTcpTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { echo_ = StartSim("tcp_echo.py").release(); }
    static void TearDownTestSuite() {
        delete echo_;
        echo_ = nullptr;
    }
    void SetUp() override { ASSERT_NE(echo_, nullptr); }

    // Sends text and waits until the echo has come back.
    static void ExpectEcho(CTestTcpLink& link, const std::string& text) {
        const size_t before = link.Data.size();
        ASSERT_TRUE(link.SendText(text));
        EXPECT_TRUE(RunLoopUntil([&] { return link.Data.size() >= before + text.size(); }));
        EXPECT_EQ(link.Data.substr(before), text);
    }

    static int EchoPort() { return echo_->Port(0); }

    static CSimProcess* echo_;
};

CSimProcess* SocksTcpTest::echo_ = nullptr;

TEST_F(SocksTcpTest, ConnectsDirectlyByAddressAndByName) {
    for (const char* host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        CTestTcpLink link;
        ASSERT_EQ(link.Connect(host, EchoPort()), 1);
        EXPECT_EQ(link.State(), LINKSTATE_CONNECTING);
        ASSERT_TRUE(RunLoopUntil([&] { return link.Connected() || link.Ended(); }));
        EXPECT_EQ(link.Events, (Strings{"link 0 0", "connected"}));
        EXPECT_EQ(link.State(), LINKSTATE_CONNECTED);
        ExpectEcho(link, "hello over loopback");

        // A broker link sends at once and gives up on data left unacknowledged for 30 s.
        int no_delay = 0;
        unsigned user_timeout = 0;
        socklen_t length = sizeof(no_delay);
        ASSERT_TRUE(link.GetSockOpt(IPPROTO_TCP, TCP_NODELAY, &no_delay, &length));
        EXPECT_NE(no_delay, 0);
        length = sizeof(user_timeout);
        ASSERT_TRUE(link.GetSockOpt(IPPROTO_TCP, TCP_USER_TIMEOUT, &user_timeout, &length));
        EXPECT_EQ(user_timeout, 30000u);

        // Closing by this side calls no hook.
        EXPECT_EQ(link.Close(), 1);
        EXPECT_EQ(link.State(), LINKSTATE_CLOSED);
        EXPECT_FALSE(
            RunLoopUntil([&] { return link.Events.size() > 2; }, std::chrono::milliseconds(50)));
    }
}

TEST_F(SocksTcpTest, ConnectsThroughTheProxyWithAndWithoutAuthentication) {
    struct SCase {
        const char* Name;
        Strings ProxyArgs;
        std::string User;
        std::string Password;
        int Method;
    };
    const SCase cases[] = {
        {"no authentication", {}, "", "", 0},
        {"user and password", {"--user", "alice", "--password", "s3cret"}, "alice", "s3cret", 2},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<CSimProcess> proxy = StartSim("socks5_proxy.py", c.ProxyArgs);
        ASSERT_TRUE(proxy);
        CScopedProxy settings(proxy->Port(), c.User, c.Password);
        CTestTcpLink link;
        ASSERT_EQ(link.Connect("127.0.0.1", EchoPort()), 1);
        EXPECT_TRUE(link.IsProxyMode());
        ASSERT_TRUE(RunLoopUntil([&] { return link.Connected() || link.Ended(); }));
        EXPECT_EQ(link.Events, (Strings{"socks 0 0", "connected"}));
        ExpectEcho(link, "through the proxy");

        const std::vector<Json::Value> greeting = proxy->Records("greeting");
        ASSERT_EQ(greeting.size(), 1u);
        const Json::Value& methods = greeting[0]["methods"];
        ASSERT_EQ(methods.size(), 1u) << methods.toStyledString();
        EXPECT_EQ(methods[0].asInt(), c.Method);
        const std::vector<Json::Value> request = proxy->Records("request");
        ASSERT_EQ(request.size(), 1u);
        EXPECT_EQ(request[0]["command"].asInt(), 1);
        EXPECT_EQ(request[0]["host"].asString(), "127.0.0.1");
        EXPECT_EQ(request[0]["port"].asInt(), EchoPort());
        EXPECT_EQ(proxy->Records("auth").size(), c.Method == 2 ? 1u : 0u);
    }
}

TEST_F(SocksTcpTest, EveryRefusedStageReachesTheOwner) {
    const std::string too_long(256, 'u');
    struct SCase {
        const char* Name;
        Strings ProxyArgs;
        std::string User;
        std::string Password;
        Strings Events;
        size_t AuthRequests;  // what the proxy received
        size_t Requests;
    };
    const SCase cases[] = {
        {"no acceptable method",
         {"--refuse", "method"},
         "",
         "",
         {"socks 0 0", "socks 1 255", "closed 0"},
         0,
         0},
        {"a method never offered",
         {"--reply-method", "2"},
         "",
         "",
         {"socks 0 0", "socks 1 2", "closed 0"},
         0,
         0},
        {"authentication refused",
         {"--user", "alice", "--password", "s3cret", "--refuse", "auth"},
         "alice",
         "s3cret",
         {"socks 0 0", "socks 2 1", "closed 0"},
         1,
         0},
        {"wrong password",
         {"--user", "alice", "--password", "s3cret"},
         "alice",
         "guess",
         {"socks 0 0", "socks 2 1", "closed 0"},
         1,
         0},
        // A user of 256 bytes does not fit the request: refused here, nothing is sent.
        {"user too long",
         {"--user", "alice", "--password", "s3cret"},
         too_long,
         "s3cret",
         {"socks 0 0", "socks 2 0", "closed 0"},
         0,
         0},
        {"connect refused by rule",
         {"--refuse", "connect", "--refuse-code", "2"},
         "",
         "",
         {"socks 0 0", "socks 3 2", "closed 0"},
         0,
         1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<CSimProcess> proxy = StartSim("socks5_proxy.py", c.ProxyArgs);
        ASSERT_TRUE(proxy);
        CScopedProxy settings(proxy->Port(), c.User, c.Password);
        CTestTcpLink link;
        ASSERT_EQ(link.Connect("127.0.0.1", EchoPort()), 1);
        ASSERT_TRUE(RunLoopUntil([&] { return link.Ended(); }));
        EXPECT_EQ(link.Events, c.Events);
        EXPECT_EQ(link.State(), LINKSTATE_CLOSED);
        EXPECT_EQ(proxy->Records("auth").size(), c.AuthRequests);
        EXPECT_EQ(proxy->Records("request").size(), c.Requests);
    }
}

TEST_F(SocksTcpTest, RepliesSplitAtEveryByteAndDataBehindTheReplyArriveWhole) {
    for (const char* atyp : {"1", "3", "4"}) {
        SCOPED_TRACE(std::string("address type ") + atyp);
        std::unique_ptr<CSimProcess> proxy =
            StartSim("socks5_proxy.py",
                     {"--user", "alice", "--password", "s3cret", "--byte-by-byte", "--byte-delay",
                      "1", "--extra-data", "EXTRA", "--reply-atyp", atyp});
        ASSERT_TRUE(proxy);
        CScopedProxy settings(proxy->Port(), "alice", "s3cret");
        CTestTcpLink link;
        ASSERT_EQ(link.Connect("127.0.0.1", EchoPort()), 1);
        ASSERT_TRUE(RunLoopUntil([&] { return link.Data.size() >= 5 || link.Ended(); }));
        EXPECT_EQ(link.Events, (Strings{"socks 0 0", "connected"}));
        EXPECT_EQ(link.Data, "EXTRA");
        ExpectEcho(link, "after the reply");
    }
}

TEST_F(SocksTcpTest, ARefusedConnectionReportsWindowsCode10061) {
    const int closed_port = qvsim::RefusingPort();
    ASSERT_NE(closed_port, 0);
    {
        CTestTcpLink link;
        ASSERT_EQ(link.Connect("127.0.0.1", closed_port), 1);
        ASSERT_TRUE(RunLoopUntil([&] { return link.Ended(); }));
        EXPECT_EQ(link.Events, (Strings{"link 0 0", "link 2 10061", "closed 10061"}));
        EXPECT_EQ(link.State(), LINKSTATE_CLOSED);
    }
    {
        // Through the proxy the proxy is refused and says so with reply code 5.
        std::unique_ptr<CSimProcess> proxy = StartSim("socks5_proxy.py");
        ASSERT_TRUE(proxy);
        CScopedProxy settings(proxy->Port());
        CTestTcpLink link;
        ASSERT_EQ(link.Connect("127.0.0.1", closed_port), 1);
        ASSERT_TRUE(RunLoopUntil([&] { return link.Ended(); }));
        EXPECT_EQ(link.Events, (Strings{"socks 0 0", "socks 3 5", "closed 0"}));
    }
    {
        // The proxy itself refused.
        CScopedProxy settings(closed_port);
        CTestTcpLink link;
        ASSERT_EQ(link.Connect("127.0.0.1", EchoPort()), 1);
        ASSERT_TRUE(RunLoopUntil([&] { return link.Ended(); }));
        EXPECT_EQ(link.Events, (Strings{"socks 0 0", "link 2 10061", "closed 10061"}));
    }
}

TEST_F(SocksTcpTest, APeerResetReportsWindowsCode10054DirectlyAndThroughTheProxy) {
    std::unique_ptr<CSimProcess> resetting = StartSim("tcp_echo.py", {"--reset-after", "1"});
    ASSERT_TRUE(resetting);
    std::unique_ptr<CSimProcess> proxy = StartSim("socks5_proxy.py");
    ASSERT_TRUE(proxy);
    for (bool through_proxy : {false, true}) {
        SCOPED_TRACE(through_proxy ? "through the proxy" : "directly");
        std::unique_ptr<CScopedProxy> settings;
        if (through_proxy) {
            settings = std::make_unique<CScopedProxy>(proxy->Port());
        }
        CTestTcpLink link;
        ASSERT_EQ(link.Connect("127.0.0.1", resetting->Port()), 1);
        ASSERT_TRUE(RunLoopUntil([&] { return link.Connected() || link.Ended(); }));
        ASSERT_TRUE(link.Connected());
        ASSERT_TRUE(link.SendText("x"));
        ASSERT_TRUE(RunLoopUntil([&] { return link.Ended(); }));
        EXPECT_EQ(link.Events.back(), "closed 10054");
        EXPECT_EQ(link.State(), LINKSTATE_CLOSED);
    }
}

TEST_F(SocksTcpTest, ThePeersOrderlyCloseEndsTheLinkWithCode0) {
    std::unique_ptr<CSimProcess> closing = StartSim("tcp_echo.py", {"--close-after", "2"});
    ASSERT_TRUE(closing);
    CTestTcpLink link;
    ASSERT_EQ(link.Connect("127.0.0.1", closing->Port()), 1);
    ASSERT_TRUE(RunLoopUntil([&] { return link.Connected() || link.Ended(); }));
    ASSERT_TRUE(link.SendText("ok"));
    ASSERT_TRUE(RunLoopUntil([&] { return link.Ended(); }));
    EXPECT_EQ(link.Data, "ok");
    // Whether the end of the stream is met by the reading loop (a read of 0 bytes) or comes as
    // the socket's close event depends on when it arrives; either way the link ends with code 0.
    const Strings by_read = {"link 0 0", "connected", "link 3 0", "closed 0"};
    const Strings by_close_event = {"link 0 0", "connected", "closed 0"};
    EXPECT_TRUE(link.Events == by_read || link.Events == by_close_event)
        << testing::PrintToString(link.Events);
    EXPECT_EQ(link.State(), LINKSTATE_CLOSED);
}

}  // namespace
