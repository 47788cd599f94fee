// The whole log-in through one LoginServer call against the simulated broker, as the UI module
// sees it and as the servers' records show it: every step in its order up to "登录完成", the
// administration hub's requests, and the positions' instruments subscribed at the real-time
// server about a second after the end.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "LoopWait.h"
#include "TradeKit/ModuleHost.h"
#include "TradeKitApi.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/qvCore.h"

using qvsim::RunLoopUntil;
using qvsim::SLoginNote;

namespace {

constexpr char kLoginInstrument[] = "rb2410";

// The time each command code first came to a JSON server of the broker from a moment on.
std::map<int, double> FirstRequests(const qvsim::CBrokerProcess& broker,
                                    const std::string& server,
                                    double from) {
    std::map<int, double> first;
    for (const Json::Value& frame : broker.Records(server, "frame")) {
        const Json::Value& request = frame["json"];
        if (request.isArray() && !request.empty() && request[0].isInt() &&
            frame["time"].asDouble() >= from) {
            first.emplace(request[0].asInt(), frame["time"].asDouble());
        }
    }
    return first;
}

double Now() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

class TradeKitLoginApiE2E : public qvsim::TradeKitApiSuite {};

TEST_F(TradeKitLoginApiE2E, OneCallRunsEveryStepToTheEnd) {
    // An earlier session leaves a position, which the log-in loads and subscribes.
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn());
    Json::Value order = OrderObject(0, kLoginInstrument, 1, 3450);
    ASSERT_EQ(tradeKit::Open(order, nullptr), 1);
    ASSERT_TRUE(RunLoopUntil([&] { return FindPosition(kLoginInstrument, 0) != nullptr; }));
    ASSERT_EQ(tradeKit::PrepareQuit(), 0);
    ASSERT_EQ(Exit(), 1);
    ASSERT_NO_FATAL_FAILURE(Init());
    const double started = Now();
    qvsim::LoginRecorder listener;
    ASSERT_NO_FATAL_FAILURE(LogIn(listener));

    // The listener: the library's texts first, progress in between, "登录完成" last.
    ASSERT_GE(listener.notes.size(), 4u);
    EXPECT_EQ(listener.notes[0], (SLoginNote{0, 0, "开始认证"}));
    EXPECT_EQ(listener.notes[1], (SLoginNote{0, 0, "验证通过"}));
    EXPECT_EQ(listener.notes.back(), (SLoginNote{tradeKit::LOGIN_NOTE_DONE, 100, "登录完成"}));
    for (size_t k = 0; k + 1 < listener.notes.size(); ++k) {
        EXPECT_EQ(listener.notes[k].State, tradeKit::LOGIN_NOTE_PROGRESS) << listener.notes[k];
    }
    EXPECT_EQ(qvGetNode<qvClientBase>(NODE_CLIENT_BASE)->GetLoginState(), LOGIN_DONE);

    // The servers, this session only: each step's first request after the one it waits for.
    const auto auth = FirstRequests(*broker_, "auth", started);
    const auto gateway = FirstRequests(*broker_, "trade_gateway", started);
    const auto query = FirstRequests(*broker_, "query", started);
    const auto marketAuth = FirstRequests(*broker_, "market_auth", started);
    // The hub's requests do not hold up the log-in: they may reach the hub after its end.
    std::map<int, double> hub;
    ASSERT_TRUE(RunLoopUntil([&] {
        hub.clear();
        for (const Json::Value& request : broker_->Records("admin_hub", "request")) {
            if (request["time"].asDouble() >= started) {
                hub.emplace(request["code"].asInt(), request["time"].asDouble());
            }
        }
        return hub.count(1002) && hub.count(1008) && hub.count(3004) && hub.count(3003);
    })) << broker_->Stderr();
    ASSERT_TRUE(auth.count(1001) && gateway.count(9) && marketAuth.count(5014) &&
                gateway.count(7311) && gateway.count(2042) && gateway.count(2032) &&
                auth.count(1005) && query.count(2195) && gateway.count(2012) && gateway.count(4001))
        << broker_->Stderr();
    const std::vector<std::pair<const char*, double>> steps = {
        {"authentication 1001", auth.at(1001)},      {"gateway authentication 9", gateway.at(9)},
        {"market log-in 5014", marketAuth.at(5014)}, {"reference data 7311", gateway.at(7311)},
        {"profile 2042", gateway.at(2042)},          {"positions 2195", query.at(2195)},
        {"strategies 4001", gateway.at(4001)},
    };
    // The hub's requests start once the market reference data are loaded: the permission (1002),
    // then with its token the trading rules (1008), hot instruments (3004) and notices (3003).
    const std::vector<std::pair<const char*, double>> hubSteps = {
        {"reference data 7311", gateway.at(7311)},
        {"hub permission 1002", hub.at(1002)},
        {"hub trading rules 1008", hub.at(1008)},
    };
    for (size_t k = 1; k < steps.size(); ++k) {
        EXPECT_LE(steps[k - 1].second, steps[k].second)
            << steps[k - 1].first << " then " << steps[k].first;
    }
    for (size_t k = 1; k < hubSteps.size(); ++k) {
        EXPECT_LE(hubSteps[k - 1].second, hubSteps[k].second)
            << hubSteps[k - 1].first << " then " << hubSteps[k].first;
    }
    EXPECT_LE(hub.at(1002), hub.at(3004));
    EXPECT_LE(hub.at(1002), hub.at(3003));
    EXPECT_LE(gateway.at(2032), gateway.at(2012));
    EXPECT_LE(gateway.at(7311), auth.at(1005));

    // Then the position's instrument is subscribed, once its position is loaded. The keeper's
    // one-second collection is pinned by its own tests on a manual clock: here its timer may
    // already run from an earlier change when the position comes, so only the order is checked.
    double subscribed = 0;
    ASSERT_TRUE(RunLoopUntil(
        [&] {
            for (const char* server : {"market", "realtime"}) {
                for (const Json::Value& request : broker_->Records(server, "request")) {
                    const double at = request["time"].asDouble();
                    for (const Json::Value& code : request["codes"]) {
                        if (request["code"] == 110 && at > started && code == kLoginInstrument) {
                            subscribed = at;
                        }
                    }
                }
            }
            return subscribed > 0;
        },
        std::chrono::seconds(10)))
        << broker_->Stderr();
    EXPECT_GT(subscribed, query.at(2195));
}

}  // namespace
