// The real-time market links against the simulated real-time server, over TCP and UDP, directly
// and through the SOCKS5 proxy: log-in, subscriptions and quote records reaching the market node,
// unsubscription, keep-alive, UDP acknowledgement retries and give-up, and the faults a server can
// show (silence, refusals, wrong numbers, datagrams from a foreign port).
#include <gtest/gtest.h>
#include <sys/socket.h>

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
    std::unique_ptr<qvEngine::IRealMarketNet> Connect(const CSimProcess& server,
                                                      bool tcp,
                                                      qvNet::SRealMarketTiming timing = kTiming) {
        std::unique_ptr<qvEngine::IRealMarketNet> link;
        if (tcp) {
            link = std::make_unique<CRealMarketTCP>(network_, nullptr, timing);
        } else {
            link = std::make_unique<CRealMarketUDP>(network_, timing);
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

    // Subscribes codes on a TCP link; returns the link's socket object.
    static CAsynTCP& SubscribeOnTcp(qvEngine::IRealMarketNet& link, RealMarketCodes codes) {
        SRealMarketCmd sub = Cmd(RM_SUB, std::move(codes));
        link.DoCommand(&sub);
        return static_cast<CRealMarketTCP&>(link).Link();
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
        bool Proxy;
    };
    for (const SCase c : {SCase{2, true, false}, SCase{3, false, false}, SCase{2, true, true},
                          SCase{3, false, true}}) {
        SCOPED_TRACE(std::to_string(c.Dropped) + (c.Proxy ? " through the proxy" : " direct"));
        auto server = Start({"--drop-acks", std::to_string(c.Dropped)});
        ASSERT_TRUE(server);
        std::unique_ptr<CSimProcess> proxy;
        std::unique_ptr<CScopedProxy> proxySetting;
        if (c.Proxy) {
            proxy = StartSim("socks5_proxy.py");
            ASSERT_TRUE(proxy);
            proxySetting = std::make_unique<CScopedProxy>(proxy->Port());
        }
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
        if (c.Proxy) {
            // Every sending went through the proxy's relay.
            int relayed = 0;
            for (const Json::Value& r : proxy->Records("udp")) {
                relayed += r["direction"].asString() == "from_client" ? 1 : 0;
            }
            EXPECT_GE(relayed, 3);
        }
    }
}

TEST_F(RealtimeUdpE2E, WrongNumberIsAnsweredAndChangesNothing) {
    auto server = Start({"--wrong-seq", "1"});
    ASSERT_TRUE(server);
    LinkMessages messages;
    // An answer that is only late (a loaded machine) never brings a resend here: a resend can only
    // come from the wrong number.
    auto link = Connect(*server, false, {kTiming.KeepAliveMs, 60000});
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

TEST_F(RealtimeTcpE2E, UnansweredRequestRestartsTheLinkWhileQuotesFlow) {
    // Requests 1 (log-in) and 2 (SUB rb2410) are answered, the third never is; the quotes of
    // rb2410 keep coming every 20 ms all the while.
    auto server = Start({"--ignore-request", "3", "--quote-interval", "20"});
    ASSERT_TRUE(server);
    LinkMessages messages;
    auto link = Connect(*server, true);
    ASSERT_TRUE(messages.WaitFor({MSG_LINK_MARKET, LINK_CONNECTED, 0}));
    auto& tcp = SubscribeOnTcp(*link, {"rb2410"});
    ASSERT_TRUE(RunLoopUntil([&] { return tcp.Queue().Empty() && !market_->quotes.empty(); }));
    SRealMarketCmd second = Cmd(RM_SUB, {"cu2409"});
    link->DoCommand(&second);
    const auto sent = std::chrono::steady_clock::now();
    const size_t quotesBefore = market_->quotes.size();
    ASSERT_TRUE(messages.WaitFor({MSG_LINK_MARKET, LINK_RESTART, 0}, 5000)) << server->Stderr();
    // Not before two keep-alive periods (less the tick count's rounding); the upper side is the
    // wait above, a busy machine's.
    EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(2 * 150 - 5));
    EXPECT_GT(market_->quotes.size(), quotesBefore + 3);  // quotes flowed meanwhile
    EXPECT_TRUE(messages.Has({MSG_LINK_MARKET, LINK_CLOSED, WSAETIMEDOUT}));
    EXPECT_EQ(State(*link), LINKSTATE_CLOSED);
    EXPECT_GE(nettest::EventLogCount("毫秒无应答 SUB SEQ:"), 1);

    // The watcher's part: a new link subscribes both codes again, and cu2409 is answered now.
    link.reset();
    auto again = Connect(*server, true);
    ASSERT_TRUE(messages.WaitFor({MSG_LINK_MARKET, LINK_CONNECTED, 0}));
    SRealMarketCmd both = Cmd(RM_SUB, {"rb2410", "cu2409"});
    again->DoCommand(&both);
    ASSERT_TRUE(RunLoopUntil([&] {
        return std::any_of(market_->quotes.begin(), market_->quotes.end(),
                           [](const auto& quote) { return quote.Code == "cu2409"; });
    })) << server->Stderr();
    int namingCu = 0;
    for (const Json::Value& r : Requests(*server, "SUB")) {
        for (const Json::Value& code : r["codes"]) {
            namingCu += code.asString() == "cu2409" ? 1 : 0;
        }
    }
    EXPECT_EQ(namingCu, 2);
}

TEST_F(RealtimeTcpE2E, ADeadLinkRestartsOnceWhateverComesAfter) {
    struct SCase {
        const char* Name;
        Strings Args;
    };
    const SCase cases[] = {
        {"refused log-in", {"--refuse", "9"}},
        {"unanswered log-in", {"--ignore-request", "1"}},
        {"closed after the log-in", {"--close-after", "1"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto server = Start(c.Args);
        ASSERT_TRUE(server);
        LinkMessages messages;
        auto link = Connect(*server, true);
        const SPosted restart{MSG_LINK_MARKET, LINK_RESTART, 0};
        ASSERT_TRUE(messages.WaitFor(restart)) << server->Stderr();
        // Commands that reach the dead link send nothing and give up no further.
        for (int code : {RM_SUB, RM_PING, RM_UNSUB, RM_SUB_MIN}) {
            SRealMarketCmd cmd = Cmd(code, {"rb2410"});
            link->DoCommand(&cmd);
        }
        RunLoopUntil([] { return false; }, std::chrono::milliseconds(2 * 150));
        EXPECT_EQ(std::count(messages.got.begin(), messages.got.end(), restart), 1);
        EXPECT_TRUE(Requests(*server, "SUB").empty());
        EXPECT_EQ(State(*link), LINKSTATE_CLOSED);
    }
}

TEST_F(RealtimeTcpE2E, AnswersAreTakenByTheirIdentifierOnly) {
    // Each of the first requests is first answered with a refusal under a wrong identifier: taken
    // as the answer, it would end the log-in and undo the subscription.
    auto server = Start({"--wrong-seq", "5", "--wrong-refuses", "--quotes", "2"});
    ASSERT_TRUE(server);
    LinkMessages messages;
    auto link = Connect(*server, true);
    ASSERT_TRUE(messages.WaitFor({MSG_LINK_MARKET, LINK_CONNECTED, 0})) << server->Stderr();
    auto& tcp = SubscribeOnTcp(*link, {"rb2410"});
    ASSERT_TRUE(RunLoopUntil([&] { return tcp.Queue().Empty() && market_->quotes.size() == 2; }));
    EXPECT_TRUE(tcp.IsSubscribed("rb2410"));
    EXPECT_FALSE(messages.Has({MSG_LINK_MARKET, LINK_RESTART, 0}));
    EXPECT_EQ(State(*link), LINKSTATE_CONNECTED);
}

TEST_F(RealtimeTcpE2E, ARequestTheSocketTakesInPartsGoesOutWhole) {
    // After the log-in the server reads nothing for a while, and the link's socket has a small
    // send buffer: a large subscription waits for the socket, then goes out whole.
    auto server = Start({"--read-pause", "1:300", "--quotes", "0"});
    ASSERT_TRUE(server);
    LinkMessages messages;
    // A keep-alive period far beyond the pause: the link must not give the request up meanwhile.
    auto link = Connect(*server, true, {60000, 60});
    ASSERT_TRUE(messages.WaitFor({MSG_LINK_MARKET, LINK_CONNECTED, 0}));
    auto& tcp = static_cast<CRealMarketTCP&>(*link).Link();
    const int small = 4096;
    ASSERT_EQ(setsockopt(tcp.GetSocketHandle(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
    RealMarketCodes many;
    for (int i = 0; i < 10000; ++i) {
        many.insert("c" + std::to_string(100000 + i));
    }
    SRealMarketCmd sub = Cmd(RM_SUB, many);
    link->DoCommand(&sub);
    EXPECT_GT(tcp.UnsentBytes(), 0u);  // the socket would have blocked
    ASSERT_TRUE(RunLoopUntil([&] { return tcp.Queue().Empty(); }, std::chrono::milliseconds(10000)))
        << server->Stderr();
    EXPECT_EQ(tcp.UnsentBytes(), 0u);
    const auto subs = Requests(*server, "SUB");
    ASSERT_EQ(subs.size(), 1u);
    EXPECT_EQ(subs[0]["errors"].size(), 0u);
    EXPECT_EQ(subs[0]["codes"].size(), many.size());
    EXPECT_FALSE(messages.Has({MSG_LINK_MARKET, LINK_RESTART, 0}));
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
