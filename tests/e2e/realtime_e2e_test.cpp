// The real-time market links against the simulated real-time server, over TCP and UDP, directly
// and through the SOCKS5 proxy: log-in, subscriptions and quote records reaching the market node,
// unsubscription, keep-alive, UDP acknowledgement retries and give-up, and the faults a server can
// show (silence, refusals, wrong numbers, datagrams from a foreign port).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FakeMarketNode.h"
#include "FakeNetworkNode.h"
#include "LoopWait.h"
#include "NetTestSupport.h"
#include "SimProcess.h"
#include "SocksTestSupport.h"
#include "platform/SocketError.h"
#include "realtime/RealMarketLinks.h"
#include "realtime/RealMarketWire.h"

using nettest::LinkMessages;
using nettest::SPosted;
using qvsim::CSimProcess;
using qvsim::RunLoopUntil;
using Strings = std::vector<std::string>;

namespace {

constexpr int kRb = 42;
constexpr int kCu = 43;

// Short periods: a keep-alive every 150 ms, acknowledgement waits of 60, 90 and 135 ms.
const qvNet::SRealMarketTiming kTiming{150, 60};

SRealMarketCmd Cmd(int code, RealMarketCodes codes = {}) {
    SRealMarketCmd cmd;
    cmd.Code = code;
    cmd.Items = std::move(codes);
    return cmd;
}

struct SPath {
    const char* Name;
    bool Tcp;
    bool Proxy;
};

class RealtimeE2E : public ::testing::TestWithParam<SPath> {
protected:
    void SetUp() override {
        network_.info.SessionId = 7;
        network_.info.InvestorId = 4242;
        network_.info.SessionKey = "sess-key";
        market_->SetInstrumentNumber(kRb, "rb2410");
        market_->SetInstrumentNumber(kCu, "cu2409");
    }

    std::unique_ptr<CSimProcess> Start(Strings args = {}) {
        args.insert(args.end(), {"--instrument", "rb2410=42", "--instrument", "cu2409=43"});
        return StartSim("realtime_server.py", args);
    }

    // The link of the test's path, connected to the server (through the proxy when asked).
    std::unique_ptr<qvEngine::IRealMarketNet> Connect(const CSimProcess& server, bool tcp) {
        std::unique_ptr<qvEngine::IRealMarketNet> link;
        if (tcp) {
            link = std::make_unique<CRealMarketTCP>(network_, nullptr, kTiming);
        } else {
            link = std::make_unique<CRealMarketUDP>(network_, kTiming);
        }
        EXPECT_EQ(link->Connect("127.0.0.1", server.Port(tcp ? 0 : 1)), 1);
        return link;
    }

    static std::vector<Json::Value> Requests(const CSimProcess& server, const std::string& name) {
        std::vector<Json::Value> found;
        for (const Json::Value& r : server.Records("request")) {
            if (r["name"].asString() == name) {
                found.push_back(r);
            }
        }
        return found;
    }

    static int State(qvEngine::IRealMarketNet& link) {
        SLinkStatus status;
        return link.GetStatus(&status)->State;
    }

    FakeNetworkNode network_;
    ScopedFakeMarket market_;
};

// --- Every path: log-in, quotes, unsubscription, keep-alive ------------------------------------

TEST_P(RealtimeE2E, SubscribeReceiveUnsubscribeAndKeepAlive) {
    const SPath path = GetParam();
    auto server = Start({"--levels", "3"});
    ASSERT_TRUE(server);
    std::unique_ptr<CSimProcess> proxy;
    std::unique_ptr<CScopedProxy> proxySetting;
    if (path.Proxy) {
        proxy = StartSim("socks5_proxy.py");
        ASSERT_TRUE(proxy);
        proxySetting = std::make_unique<CScopedProxy>(proxy->Port());
    }
    LinkMessages messages;
    auto link = Connect(*server, path.Tcp);
    ASSERT_TRUE(messages.WaitFor({MSG_LINK_MARKET, LINK_CONNECTED, 0})) << server->Stderr();
    EXPECT_EQ(State(*link), LINKSTATE_CONNECTED);
    EXPECT_NE(std::find(messages.texts.begin(), messages.texts.end(), "行情服务器连接已建立"),
              messages.texts.end());

    SRealMarketCmd sub = Cmd(RM_SUB, {"rb2410", "cu2409"});
    link->DoCommand(&sub);
    ASSERT_TRUE(RunLoopUntil([&] { return market_->quotes.size() >= 2; })) << server->Stderr();
    std::set<std::string> codes;
    for (const auto& quote : market_->quotes) {
        codes.insert(quote.Code);
        EXPECT_EQ(quote.Length, 82 + 3 * 16);
        EXPECT_EQ(quote.ByteAfter, 0);
    }
    EXPECT_EQ(codes, (std::set<std::string>{"cu2409", "rb2410"}));
    ASSERT_EQ(Requests(*server, "SUB").size(), 1u);
    const Json::Value sent = Requests(*server, "SUB")[0];
    EXPECT_EQ(sent["errors"].size(), 0u) << sent.toStyledString();
    EXPECT_EQ(sent["codes"].size(), 2u);
    // The session values of the moment travel with every request.
    const Json::Value& session = path.Tcp ? sent["json"][1] : sent["json"][0];
    EXPECT_EQ(session[0].asInt(), 7);
    EXPECT_EQ(session[1].asInt(), 4242);
    EXPECT_EQ(session[2].asString(), "sess-key");
    EXPECT_EQ(market_->lastBases->count("rb2410"), 1u);

    SRealMarketCmd unsub = Cmd(RM_UNSUB, {"rb2410"});
    link->DoCommand(&unsub);
    ASSERT_TRUE(RunLoopUntil([&] { return market_->lastBases->count("rb2410") == 0; }));
    EXPECT_EQ(market_->lastBases->count("cu2409"), 1u);
    ASSERT_EQ(Requests(*server, "UNSUB").size(), 1u);
    EXPECT_EQ(Requests(*server, "UNSUB")[0]["codes"][0].asString(), "rb2410");

    // Keep-alive: pings follow once logged in, each answered.
    ASSERT_TRUE(RunLoopUntil([&] { return Requests(*server, "PING").size() >= 2; },
                             std::chrono::milliseconds(3000)));
    for (const Json::Value& ping : Requests(*server, "PING")) {
        EXPECT_EQ(ping["code"].asInt(), path.Tcp ? 10 : 7);
        EXPECT_TRUE(ping["answered"].asBool());
    }
    EXPECT_EQ(State(*link), LINKSTATE_CONNECTED);
    SLinkStatus status;
    EXPECT_GE(link->GetStatus(&status)->LatencyMs, 0);
    if (path.Proxy) {
        EXPECT_GE(proxy->Records().size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths,
                         RealtimeE2E,
                         ::testing::Values(SPath{"TcpDirect", true, false},
                                           SPath{"TcpProxy", true, true},
                                           SPath{"UdpDirect", false, false},
                                           SPath{"UdpProxy", false, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// --- UDP: acknowledgements ---------------------------------------------------------------------

using RealtimeUdpE2E = RealtimeE2E;

TEST_F(RealtimeUdpE2E, UnacknowledgedLoginIsSentThreeTimesThenTheLinkGivesUp) {
    struct SCase {
        int Dropped;
        bool Connects;
    };
    for (const SCase c : {SCase{2, true}, SCase{3, false}}) {
        SCOPED_TRACE(c.Dropped);
        auto server = Start({"--drop-acks", std::to_string(c.Dropped)});
        ASSERT_TRUE(server);
        LinkMessages messages;
        auto link = Connect(*server, false);
        const SPosted end = c.Connects ? SPosted{MSG_LINK_MARKET, LINK_CONNECTED, 0}
                                       : SPosted{MSG_LINK_MARKET, LINK_RESTART, 0};
        ASSERT_TRUE(messages.WaitFor(end, 3000));
        const auto logins = Requests(*server, "UDP_CONNECT");
        ASSERT_EQ(logins.size(), 3u);
        // Each sending takes a new number of the module's counter.
        EXPECT_LT(logins[0]["seq"].asUInt(), logins[1]["seq"].asUInt());
        EXPECT_LT(logins[1]["seq"].asUInt(), logins[2]["seq"].asUInt());
        EXPECT_EQ(State(*link), c.Connects ? LINKSTATE_CONNECTED : LINKSTATE_CLOSED);
        if (!c.Connects) {
            // Given up once: no fourth sending and no second restart.
            RunLoopUntil([] { return false; }, std::chrono::milliseconds(300));
            EXPECT_EQ(Requests(*server, "UDP_CONNECT").size(), 3u);
            EXPECT_EQ(std::count(messages.got.begin(), messages.got.end(),
                                 nettest::SPosted{MSG_LINK_MARKET, LINK_RESTART, 0}),
                      1);
        }
    }
}

TEST_F(RealtimeUdpE2E, WrongNumberIsAnsweredAndChangesNothing) {
    auto server = Start({"--wrong-seq", "1"});
    ASSERT_TRUE(server);
    LinkMessages messages;
    auto link = Connect(*server, false);
    ASSERT_TRUE(messages.WaitFor({MSG_LINK_MARKET, LINK_CONNECTED, 0}));
    const uint32_t seq = Requests(*server, "UDP_CONNECT")[0]["seq"].asUInt();
    ASSERT_TRUE(RunLoopUntil([&] { return server->Records("client_ack").size() >= 2; }));
    std::set<uint32_t> answered;
    for (const Json::Value& ack : server->Records("client_ack")) {
        answered.insert(ack["seq"].asUInt());
        EXPECT_EQ(ack["errors"].size(), 0u);
    }
    EXPECT_EQ(answered, (std::set<uint32_t>{seq, seq + 1000}));
    EXPECT_EQ(Requests(*server, "UDP_CONNECT").size(), 1u);  // no resend was needed
}

TEST_F(RealtimeUdpE2E, DatagramsFromAForeignPortAreDropped) {
    auto server = Start({"--foreign-port", "--quotes", "3"});
    ASSERT_TRUE(server);
    LinkMessages messages;
    auto link = Connect(*server, false);
    ASSERT_TRUE(messages.WaitFor({MSG_LINK_MARKET, LINK_CONNECTED, 0}));
    SRealMarketCmd sub = Cmd(RM_SUB, {"rb2410"});
    link->DoCommand(&sub);
    ASSERT_TRUE(RunLoopUntil([&] { return market_->quotes.size() >= 3; }));
    RunLoopUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(market_->quotes.size(), 3u);
    for (const auto& quote : market_->quotes) {
        EXPECT_EQ(quote.Code, "rb2410");
    }
}

TEST_F(RealtimeUdpE2E, LongCodeListsAreSplitToFitADatagram) {
    auto server = Start({"--quotes", "0"});
    ASSERT_TRUE(server);
    LinkMessages messages;
    auto link = Connect(*server, false);
    ASSERT_TRUE(messages.WaitFor({MSG_LINK_MARKET, LINK_CONNECTED, 0}));
    RealMarketCodes many;
    for (int i = 0; i < 80; ++i) {
        many.insert("code" + std::to_string(1000 + i));
    }
    SRealMarketCmd sub = Cmd(RM_SUB, many);
    link->DoCommand(&sub);
    ASSERT_TRUE(RunLoopUntil([&] {
        size_t got = 0;
        for (const Json::Value& r : Requests(*server, "SUB")) {
            got += r["codes"].size();
        }
        return got == many.size();
    })) << server->Stderr();
    RealMarketCodes received;
    const auto subs = Requests(*server, "SUB");
    EXPECT_GT(subs.size(), 1u);
    for (const Json::Value& r : subs) {
        EXPECT_LE(r["length"].asUInt(), qvNet::kMaxRealMarketDatagram);
        EXPECT_EQ(r["errors"].size(), 0u);
        for (const Json::Value& code : r["codes"]) {
            received.insert(code.asString());
        }
    }
    EXPECT_EQ(received, many);
}

// --- TCP: faults -------------------------------------------------------------------------------

using RealtimeTcpE2E = RealtimeE2E;

TEST_F(RealtimeTcpE2E, SilentServerIsClosedAfterTwoKeepAlivePeriods) {
    auto server = Start({"--silent-after", "1"});  // the log-in is answered, then nothing
    ASSERT_TRUE(server);
    LinkMessages messages;
    auto link = Connect(*server, true);
    ASSERT_TRUE(messages.WaitFor({MSG_LINK_MARKET, LINK_CONNECTED, 0}));
    ASSERT_TRUE(messages.WaitFor({MSG_LINK_MARKET, LINK_CLOSED, WSAETIMEDOUT}, 3000));
    EXPECT_TRUE(messages.WaitFor({MSG_LINK_MARKET, LINK_RESTART, 0}));
    EXPECT_TRUE(messages.Has({MSG_LINK_MARKET, LINK_ERROR, LINKEV_RECV_FAILED}));
    EXPECT_EQ(State(*link), LINKSTATE_CLOSED);
    EXPECT_GE(nettest::EventLogCount("[Network] [连接超时 实时行情(TCP)"), 1);
}

TEST_F(RealtimeTcpE2E, RefusedSubscriptionIsAskedForAgain) {
    auto server = Start({"--refuse", "110"});
    ASSERT_TRUE(server);
    LinkMessages messages;
    auto link = Connect(*server, true);
    ASSERT_TRUE(messages.WaitFor({MSG_LINK_MARKET, LINK_CONNECTED, 0}));
    auto& tcp = static_cast<CRealMarketTCP&>(*link).Link();
    SRealMarketCmd sub = Cmd(RM_SUB, {"rb2410"});
    link->DoCommand(&sub);
    EXPECT_TRUE(tcp.IsSubscribed("rb2410"));  // from the moment it is queued
    ASSERT_TRUE(RunLoopUntil([&] { return tcp.Queue().Empty(); }));
    EXPECT_FALSE(tcp.IsSubscribed("rb2410"));
    SRealMarketCmd again = Cmd(RM_SUB, {"rb2410"});
    link->DoCommand(&again);
    EXPECT_EQ(again.Items, RealMarketCodes{"rb2410"});
    ASSERT_TRUE(RunLoopUntil([&] { return Requests(*server, "SUB").size() == 2; }));
    EXPECT_TRUE(market_->quotes.empty());
}

TEST_F(RealtimeTcpE2E, RefusedLoginGivesUp) {
    auto server = Start({"--refuse", "9"});
    ASSERT_TRUE(server);
    LinkMessages messages;
    auto link = Connect(*server, true);
    ASSERT_TRUE(messages.WaitFor({MSG_LINK_MARKET, LINK_RESTART, 0}));
    EXPECT_TRUE(messages.Has({MSG_LINK_MARKET, LINK_ERROR, 2}));
    EXPECT_FALSE(messages.Has({MSG_LINK_MARKET, LINK_CONNECTED, 0}));
    EXPECT_EQ(State(*link), LINKSTATE_CLOSED);
}

TEST_F(RealtimeTcpE2E, AnswersMergedWithQuotesAndAWrongIdentifierFirst) {
    // Every answer comes after one with a wrong identifier, and the server writes frames in
    // merged bunches and byte by byte.
    auto server = Start({"--wrong-seq", "5", "--merge", "3", "--merge-wait", "20", "--split", "7",
                         "--quotes", "2"});
    ASSERT_TRUE(server);
    LinkMessages messages;
    auto link = Connect(*server, true);
    ASSERT_TRUE(messages.WaitFor({MSG_LINK_MARKET, LINK_CONNECTED, 0}));
    SRealMarketCmd sub = Cmd(RM_SUB, {"rb2410", "cu2409"});
    link->DoCommand(&sub);
    SRealMarketCmd min = Cmd(RM_SUB_MIN);
    link->DoCommand(&min);
    auto& tcp = static_cast<CRealMarketTCP&>(*link).Link();
    ASSERT_TRUE(RunLoopUntil([&] { return market_->quotes.size() == 4 && tcp.Queue().Empty(); }));
    EXPECT_EQ(Requests(*server, "SUB").size(), 1u);
    EXPECT_EQ(Requests(*server, "SUB_MIN").size(), 1u);
}

}  // namespace
