// The network module's UDP socket against the simulated echo server and the SOCKS5 proxy's UDP
// relay: datagrams both ways, which datagrams are taken, and how the link ends.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LoopWait.h"
#include "SimProcess.h"
#include "SocksTestSupport.h"
#include "platform/SocketError.h"
#include "qvEngine/Log.h"

using qvsim::CSimProcess;
using qvsim::RunLoopUntil;
using Strings = std::vector<std::string>;

namespace {

class SocksUdpTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { echo_ = StartSim("tcp_echo.py", {"--udp-stray"}).release(); }
    static void TearDownTestSuite() {
        delete echo_;
        echo_ = nullptr;
    }
    void SetUp() override { ASSERT_NE(echo_, nullptr); }
    // The echo answers every datagram twice: first from a stray socket, then from its own port.
    static int EchoPort() { return echo_->Port(1); }

    static CSimProcess* echo_;
};

CSimProcess* SocksUdpTest::echo_ = nullptr;

TEST_F(SocksUdpTest, ExchangesDatagramsDirectlyAndDropsThoseOfOtherSenders) {
    CTestUdpLink link;
    ASSERT_EQ(link.Connect("127.0.0.1", EchoPort()), 1);
    EXPECT_EQ(link.Events, (Strings{"link 0 0", "connected"}));
    ASSERT_EQ(link.SendText("ping"), 1);
    ASSERT_TRUE(RunLoopUntil([&] { return !link.Datagrams.empty(); }));
    // The stray copy came first and was dropped; the server's own answer arrived.
    EXPECT_EQ(link.Datagrams, (Strings{"ping"}));
    EXPECT_EQ(link.GetDroppedDatagrams(), 1u);
}

// Every dropped datagram may be a stranger's: the drop lines are limited by kind, so a flood of
// them writes a few lines and a count of the rest, not a line each.
TEST_F(SocksUdpTest, AFloodOfStrayDatagramsWritesAFewLines) {
    const auto lines = [] {
        std::ifstream in(qvEngine::CLog::instance()->Path());
        int count = 0;
        for (std::string text; std::getline(in, text);) {
            count += text.find("[Network] [UDP datagram from ") != std::string::npos ? 1 : 0;
        }
        return count;
    };
    const int before = lines();
    // Lines of this kind that an earlier test wrote count against the limit until their second is
    // over: it ends first, so the flood's own first lines are written.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    CTestUdpLink link;
    ASSERT_EQ(link.Connect("127.0.0.1", EchoPort()), 1);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(link.SendText("ping"), 1);
        // Now and then the answers are taken, so the socket's buffer never overflows.
        if (i % 20 == 19) {
            ASSERT_TRUE(RunLoopUntil([&] { return link.Datagrams.size() >= size_t(i + 1); },
                                     std::chrono::seconds(60)));
        }
    }
    EXPECT_EQ(link.GetDroppedDatagrams(), 200u);
    const int written = lines() - before;
    EXPECT_GE(written, 1);
    EXPECT_LT(written, 50);
}

TEST_F(SocksUdpTest, ExchangesDatagramsThroughTheRelayWhereverTheProxyPutsIt) {
    const Strings auth = {"--user", "alice", "--password", "s3cret"};
    const Strings variants[] = {
        {},
        {"--relay-zero"},                       // 0.0.0.0: the proxy's own address
        {"--reply-atyp", "3"},                  // the relay by name
        {"--reply-atyp", "4"},                  // as an IPv4-mapped IPv6 address
        {"--relay-zero", "--reply-atyp", "4"},  // the unspecified IPv6 address
        {"--user", "alice", "--password", "s3cret", "--byte-by-byte", "--byte-delay", "1"},
    };
    for (const Strings& args : variants) {
        SCOPED_TRACE(testing::PrintToString(args));
        std::unique_ptr<CSimProcess> proxy = StartSim("socks5_proxy.py", args);
        ASSERT_TRUE(proxy);
        const bool with_auth = args.size() >= 2 && args[0] == auth[0];
        CScopedProxy settings(proxy->Port(), with_auth ? "alice" : "", with_auth ? "s3cret" : "");
        CTestUdpLink link;
        ASSERT_EQ(link.Connect("127.0.0.1", EchoPort()), 1);
        EXPECT_TRUE(link.IsProxyMode());
        ASSERT_TRUE(RunLoopUntil([&] { return link.Connected() || link.Ended(); }));
        EXPECT_EQ(link.Events, (Strings{"link 0 0", "socks 0 0", "connected"}));

        ASSERT_EQ(link.SendText("relayed ping"), 1);
        ASSERT_TRUE(RunLoopUntil([&] { return !link.Datagrams.empty() || link.Ended(); }));
        EXPECT_EQ(link.Datagrams, (Strings{"relayed ping"}));  // without the relay header
        // The echo's stray copy came through the relay too, named with its own source: dropped.
        EXPECT_EQ(link.GetDroppedDatagrams(), 1u);

        const std::vector<Json::Value> sent = proxy->Records("udp");
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent[0]["direction"].asString(), "from_client");
        EXPECT_EQ(sent[0]["frag"].asInt(), 0);
        EXPECT_EQ(sent[0]["host"].asString(), "127.0.0.1");
        EXPECT_EQ(sent[0]["port"].asInt(), EchoPort());
        EXPECT_TRUE(sent[0]["rsv_zero"].asBool());
    }
}

TEST_F(SocksUdpTest, TakesRelayedDatagramsOnlyWhenTheyNameTheServerUnfragmented) {
    const Strings variants[] = {
        {"--udp-frag", "1"},
        {"--udp-spoof-source", "127.0.0.1:9"},
    };
    for (const Strings& args : variants) {
        SCOPED_TRACE(testing::PrintToString(args));
        std::unique_ptr<CSimProcess> proxy = StartSim("socks5_proxy.py", args);
        ASSERT_TRUE(proxy);
        CScopedProxy settings(proxy->Port());
        CTestUdpLink link;
        ASSERT_EQ(link.Connect("127.0.0.1", EchoPort()), 1);
        ASSERT_TRUE(RunLoopUntil([&] { return link.Connected() || link.Ended(); }));
        ASSERT_TRUE(link.Connected());
        ASSERT_EQ(link.SendText("ping"), 1);
        ASSERT_TRUE(RunLoopUntil([&] { return link.GetDroppedDatagrams() >= 1; }));
        EXPECT_TRUE(link.Datagrams.empty());
        EXPECT_FALSE(link.Ended());
    }
}

TEST_F(SocksUdpTest, TheLinkEndsWhenTheProxyRefusesOrGoesAway) {
    {
        SCOPED_TRACE("UDP ASSOCIATE refused");
        std::unique_ptr<CSimProcess> proxy = StartSim("socks5_proxy.py", {"--refuse", "connect"});
        ASSERT_TRUE(proxy);
        CScopedProxy settings(proxy->Port());
        CTestUdpLink link;
        ASSERT_EQ(link.Connect("127.0.0.1", EchoPort()), 1);
        ASSERT_TRUE(RunLoopUntil([&] { return link.Ended(); }));
        EXPECT_EQ(link.Events, (Strings{"link 0 0", "socks 0 0", "closed", "socks 3 5"}));
        EXPECT_EQ(link.SendText("late"), 0);
        EXPECT_EQ(platform::GetLastSocketError(), WSAENOTCONN);
    }
    int gone_port = 0;
    {
        SCOPED_TRACE("the proxy ends while the relay is in use");
        std::unique_ptr<CSimProcess> proxy = StartSim("socks5_proxy.py");
        ASSERT_TRUE(proxy);
        gone_port = proxy->Port();
        CScopedProxy settings(proxy->Port());
        CTestUdpLink link;
        ASSERT_EQ(link.Connect("127.0.0.1", EchoPort()), 1);
        ASSERT_TRUE(RunLoopUntil([&] { return link.Connected() || link.Ended(); }));
        proxy->Stop();
        ASSERT_TRUE(RunLoopUntil([&] { return link.Ended(); }));
        EXPECT_EQ(link.Events, (Strings{"link 0 0", "socks 0 0", "connected", "closed"}));
    }
    {
        // Like the TCP socket's owners, the UDP owner hears that the link is over, not only
        // that the attempt failed.
        SCOPED_TRACE("no proxy listening");
        CScopedProxy settings(gone_port);
        CTestUdpLink link;
        ASSERT_EQ(link.Connect("127.0.0.1", EchoPort()), 1);
        ASSERT_TRUE(RunLoopUntil([&] { return link.Ended(); }));
        EXPECT_EQ(link.Events, (Strings{"link 0 0", "socks 0 0", "link 2 10061", "closed"}));
    }
}

TEST_F(SocksUdpTest, RefusesATargetThatIsNoDottedAddress) {
    CTestUdpLink link;
    EXPECT_EQ(link.Connect("localhost", EchoPort()), 0);
    EXPECT_EQ(link.Events, (Strings{"link 0 0", "link 2 10022"}));
    EXPECT_EQ(link.SendText("x"), 0);
}

}  // namespace
