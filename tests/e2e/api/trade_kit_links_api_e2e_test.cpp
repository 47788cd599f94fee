// The trading library's links after the log-in, through its exported calls, against the simulated
// broker: the gateway link aborted (10053, through the socket kit's fault hook) is re-authenticated
// with a balloon notice and the real-time link reconnected with every subscription sent again; a
// reset from the gateway (10054) is told once with the last server text and never reconnected; a
// dropped real-time server is reconnected.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "LoopWait.h"
#include "Recorders.h"
#include "TradeKit/NetStatus.h"
#include "TradeKitApi.h"
#include "platform/AsyncSocketEx.h"
#include "platform/SocketError.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/qvCore.h"

using qvsim::RunLoopUntil;

namespace {

constexpr char kLinksInstrument[] = "rb2410";
constexpr char kBalloonTitle[] = "交易连接消息通知";

class NetRecorder : public tradeKit::INetStatusListener, public tradeKit::IBalloonListener {
public:
    void OnNetStatusChange(int a, int b) override { changes.emplace_back(a, b); }
    void OnNetDisconnect(int code, const std::string& text) override {
        disconnects.emplace_back(code, text);
    }
    void OnBalloon(const std::string& title, const std::string& text) override {
        balloons.emplace_back(title, text);
    }
    std::vector<std::pair<int, int>> changes;
    std::vector<std::pair<int, std::string>> disconnects;
    std::vector<std::pair<std::string, std::string>> balloons;
};

using qvsim::Loopback;

class TradeKitLinksApiE2E : public qvsim::TradeKitApiSuite {
protected:
    // Requests of a code that a server recorded (JSON servers: "frame" entries).
    static size_t Requests(const std::vector<Json::Value>& frames, int code) {
        size_t count = 0;
        for (const Json::Value& frame : frames) {
            count += frame["json"].isArray() && frame["json"][0] == code ? 1 : 0;
        }
        return count;
    }
    // Subscriptions of the instrument the real-time server (the broker's market server or its
    // real-time server, whichever the log-in chose) recorded.
    size_t Subscriptions(const std::string& instrument) const {
        size_t count = 0;
        for (const char* server : {"market", "realtime"}) {
            for (const Json::Value& request : broker_->Records(server, "request")) {
                if (request["code"] != 110) {
                    continue;
                }
                for (const Json::Value& code : request["codes"]) {
                    count += code.asString() == instrument ? 1 : 0;
                }
            }
        }
        return count;
    }
    // Opens a lot and waits until the position has the volume; the position's instrument is then
    // subscribed at the real-time server.
    void OpenLot(unsigned volumeAfter) {
        Json::Value order = OrderObject(0, kLinksInstrument, 1, 3450);
        ASSERT_EQ(tradeKit::Open(order, nullptr), 1) << testing::PrintToString(errors_);
        ASSERT_TRUE(RunLoopUntil(
            [&] {
                const tradeKit::Position* position = FindPosition(kLinksInstrument, 0);
                return position != nullptr && position->Volume() == volumeAfter;
            },
            std::chrono::seconds(20)))
            << broker_->Stderr();
    }
    // The real-time server the network node is connected to.
    static std::pair<std::string, int> RealMarketServer() {
        std::string host;
        int port = 0;
        qvGetNode<qvNetwork>(NODE_NETWORK)->GetRealMarketServer(&host, &port);
        return {host, port};
    }
    static bool RealMarketConnected() {
        return tradeKit::GetNetStatus(tradeKit::NET_REAL_MARKET) >= tradeKit::NET_STATUS_GRADE_1;
    }
};

TEST_F(TradeKitLinksApiE2E, AnAbortedGatewayLinkIsAuthenticatedAgainAndTheQuotesSubscribedAgain) {
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn());
    NetRecorder net;
    tradeKit::Subscribe4NetStatus(&net);
    tradeKit::Subscribe4Balloon(&net);
    ASSERT_NO_FATAL_FAILURE(OpenLot(1));
    ASSERT_TRUE(
        RunLoopUntil([&] { return Subscriptions(kLinksInstrument) > 0 && RealMarketConnected(); },
                     std::chrono::seconds(20)))
        << broker_->Stderr();
    const size_t subscriptions = Subscriptions(kLinksInstrument);
    const size_t authentications = Requests(broker_->Records("auth", "frame"), 1001);
    const size_t gatewayAuthentications = Requests(broker_->Records("trade_gateway", "frame"), 9);

    // The network aborts the gateway link.
    ASSERT_EQ(platform::EndConnectionsTo(Loopback(broker_->Port("trade_gateway")), WSAECONNABORTED),
              1u);
    ASSERT_TRUE(RunLoopUntil([&] { return !net.balloons.empty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(net.balloons[0].first, kBalloonTitle);
    EXPECT_NE(net.balloons[0].second.find("正在尝试重新登录交易服务器"), std::string::npos);
    ASSERT_TRUE(RunLoopUntil(
        [&] {
            return Requests(broker_->Records("trade_gateway", "frame"), 9) >
                       gatewayAuthentications &&
                   tradeKit::GetNetStatus(tradeKit::NET_TRADE) >= tradeKit::NET_STATUS_GRADE_1;
        },
        std::chrono::seconds(20)))
        << broker_->Stderr();
    EXPECT_EQ(Requests(broker_->Records("auth", "frame"), 1001), authentications + 1);
    // The real-time link is chosen again and every subscription sent anew.
    ASSERT_TRUE(RunLoopUntil(
        [&] { return Subscriptions(kLinksInstrument) > subscriptions && RealMarketConnected(); },
        std::chrono::seconds(20)))
        << broker_->Stderr();
    EXPECT_TRUE(net.disconnects.empty());
    EXPECT_FALSE(net.changes.empty());

    // An order works afterwards.
    ASSERT_NO_FATAL_FAILURE(OpenLot(2));
    EXPECT_TRUE(errors_.empty()) << testing::PrintToString(errors_);
}

TEST_F(TradeKitLinksApiE2E, AResetFromTheGatewayIsToldWithTheLastServerTextAndNotReconnected) {
    ASSERT_NO_FATAL_FAILURE(StartBroker());
    ASSERT_NO_FATAL_FAILURE(Init());
    // The log-in takes fewer frames; the refreshes below bring the gateway to its reset.
    ASSERT_NO_FATAL_FAILURE(UseGatewayBesideBroker({"--reset-after", "40"}));
    ASSERT_NO_FATAL_FAILURE(LogIn(login_));
    NetRecorder net;
    tradeKit::Subscribe4NetStatus(&net);
    tradeKit::Subscribe4Balloon(&net);
    qvsim::ServerTextRecorder texts;
    const std::string notice = "交易服务器维护, 连接即将断开";
    {
        std::ofstream push(BesidePushFile(), std::ios::app);
        Json::Value body(Json::arrayValue);
        body.append(1011);
        body.append(notice);
        push << qvEngine::JsonText::Write(body) << "\n";
    }
    ASSERT_TRUE(RunLoopUntil([&] { return !texts.got.empty(); })) << besideGateway_->Stderr();
    EXPECT_EQ(texts.got.back(), notice);

    qvsim::SyncRecorder sync;
    tradeKit::Subscribe4TradeInfo(tradeKit::kTradeInfoCapital, &sync);
    for (int k = 0; k < 60 && net.disconnects.empty(); ++k) {
        const size_t before = sync.Count(tradeKit::kTradeInfoCapital);
        tradeKit::Sync();
        RunLoopUntil([&] {
            return sync.Count(tradeKit::kTradeInfoCapital) > before || !net.disconnects.empty();
        });
    }
    ASSERT_EQ(net.disconnects.size(), 1u) << besideGateway_->Stderr();
    EXPECT_EQ(net.disconnects[0], std::make_pair(0, notice));
    EXPECT_FALSE(besideGateway_->Records("reset").empty());
    // Nothing reconnects: no new authentication, no balloon, the trade link stays down.
    RunLoopUntil([] { return false; }, std::chrono::milliseconds(2500));
    EXPECT_EQ(Requests(besideAuth_->Records("frame"), 1001), 1u);
    EXPECT_TRUE(net.balloons.empty());
    EXPECT_EQ(tradeKit::GetNetStatus(tradeKit::NET_TRADE), tradeKit::NET_STATUS_NONE);
    EXPECT_EQ(net.disconnects.size(), 1u);
}

TEST_F(TradeKitLinksApiE2E, ADroppedRealTimeServerIsReconnected) {
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn());
    ASSERT_NO_FATAL_FAILURE(OpenLot(1));
    ASSERT_TRUE(
        RunLoopUntil([&] { return Subscriptions(kLinksInstrument) > 0 && RealMarketConnected(); },
                     std::chrono::seconds(20)))
        << broker_->Stderr();
    const size_t subscriptions = Subscriptions(kLinksInstrument);
    const auto [host, port] = RealMarketServer();
    ASSERT_EQ(host, "127.0.0.1");
    // The real-time link, and any speed-test connection to the same server still open.
    ASSERT_GE(platform::EndConnectionsTo(Loopback(port), WSAECONNRESET), 1u);
    ASSERT_TRUE(RunLoopUntil([] { return !RealMarketConnected(); }));
    ASSERT_TRUE(RunLoopUntil(
        [&] { return RealMarketConnected() && Subscriptions(kLinksInstrument) > subscriptions; },
        std::chrono::seconds(20)))
        << broker_->Stderr();
    EXPECT_EQ(tradeKit::GetNetStatus(tradeKit::NET_TRADE) >= tradeKit::NET_STATUS_GRADE_1, true);
}

}  // namespace
