// The HTTP node against the simulated administration hub (tests/sim/admin_hub.py): pooled sockets,
// every fault switch of the hub, values that must arrive whole, a look-up that never ends, and
// answer handlers that send again.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <arpa/inet.h>

#include "HttpServiceImpl.h"
#include "LoopWait.h"
#include "PluginSuite.h"
#include "SimProcess.h"
#include "TestCommands.h"
#include "platform/HostLookup.h"
#include "platform/SocketError.h"
#include "qvEngine/EventLoop.h"

namespace {

using httptest::CTestCommand;
using httptest::FeedbackRecorder;
using httptest::SHeard;
using qvEngine::RefPtr;
using std::chrono::milliseconds;

constexpr char kToken[] = "dummy-hub-token";
constexpr milliseconds kWait{20000};

// Generous limits: nothing a busy machine does runs into them.
SWebLimits Patient() {
    SWebLimits limits;
    limits.ConnectTimeout = milliseconds(15000);
    limits.Deadline = milliseconds(15000);
    limits.MaxAnswerBytes = 64 * 1024;
    return limits;
}

// Short ones, for exchanges that never end by themselves.
SWebLimits Short() {
    SWebLimits limits = Patient();
    limits.ConnectTimeout = milliseconds(300);
    limits.Deadline = milliseconds(600);
    return limits;
}

size_t CountOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class HttpE2eTest : public ::testing::Test {
protected:
    void SetUp() override { qvEngine::MainLoop(); }
    void TearDown() override { node_.Release(); }

    std::unique_ptr<qvsim::CSimProcess> StartHub(std::vector<std::string> switches = {}) {
        std::vector<std::string> args = {"--token", kToken};
        args.insert(args.end(), switches.begin(), switches.end());
        std::string error;
        std::unique_ptr<qvsim::CSimProcess> hub =
            qvsim::CSimProcess::Start("admin_hub.py", args, &error);
        EXPECT_TRUE(hub) << error;
        return hub;
    }

    // A hub with the switches that the node sends to, under patient limits.
    std::unique_ptr<qvsim::CSimProcess> Serve(std::vector<std::string> switches = {}) {
        std::unique_ptr<qvsim::CSimProcess> hub = StartHub(std::move(switches));
        if (hub) {
            node_.SetAdminServer("127.0.0.1", hub->Port());
            node_.SetLimits(Patient());
        }
        return hub;
    }

    // A hot-instrument query under the hub's token.
    RefPtr<CTestCommand> Hot(FeedbackRecorder* observer) {
        RefPtr<CTestCommand> command(new CTestCommand(3004));
        command->Request()["token"] = kToken;
        command->addObserver(observer);
        return command;
    }

    bool AllIdle() const {
        for (size_t i = 0; i < node_.PoolSize(); ++i) {
            if (node_.PooledSocket(i)->State() != LINKSTATE_CLOSED) {
                return false;
            }
        }
        return true;
    }

    CHttpServiceImpl node_;
};

TEST_F(HttpE2eTest, TwoRequestsAtOnceUseTwoSocketsThatTheNextTwoReuse) {
    auto hub = Serve();
    ASSERT_TRUE(hub);
    FeedbackRecorder heard;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(node_.SendCommand(Hot(&heard).get()), 1);
        EXPECT_EQ(node_.SendCommand(Hot(&heard).get()), 1);
        EXPECT_EQ(node_.PoolSize(), 2u);
        EXPECT_FALSE(AllIdle());
        ASSERT_TRUE(qvsim::RunLoopUntil([&] { return heard.heard.size() == 2u * round; }, kWait));
        EXPECT_TRUE(AllIdle());
    }
    EXPECT_EQ(heard.heard, std::vector<SHeard>(4, SHeard{3004, 0, ""}));
    EXPECT_EQ(hub->Records("request").size(), 4u);
    EXPECT_EQ(hub->Records("request")[0]["host"].asString(), "127.0.0.1");
}

TEST_F(HttpE2eTest, EverySwitchEndsWithTheRightNotificationAndTheSocketBackInThePool) {
    struct Case {
        std::vector<std::string> switches;
        bool answered;
        bool patient;  // the limits the exchange runs under
    };
    const Case cases[] = {
        {{}, true, true},
        {{"--split"}, true, true},
        {{"--delay", "100"}, true, true},
        {{"--chunks", "7"}, true, true},
        {{"--framing", "length"}, true, true},
        {{"--framing", "close"}, true, true},
        {{"--delay", "5000"}, false, false},  // past the deadline
        {{"--silent"}, false, false},
        {{"--early-close"}, false, true},
        {{"--error-page"}, false, true},
        {{"--truncated-json"}, false, true},
        {{"--endless"}, false, true},  // stopped by the size cap
        {{"--never-accept"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switches.empty() ? "plain" : c.switches[0]);
        auto hub = StartHub(c.switches);
        ASSERT_TRUE(hub);
        const bool neverAccept = c.switches == std::vector<std::string>{"--never-accept"};
        node_.SetAdminServer("127.0.0.1", hub->Port(neverAccept ? 1 : 0));
        node_.SetLimits(c.patient ? Patient() : Short());
        const size_t logged = CountOf(qvsim::EventLogText(), "[HTTP] [");
        FeedbackRecorder heard;
        EXPECT_EQ(node_.SendCommand(Hot(&heard).get()), 1);
        EXPECT_FALSE(AllIdle());
        ASSERT_TRUE(qvsim::RunLoopUntil([&] { return AllIdle(); }, kWait));
        EXPECT_EQ(heard.heard.size(), c.answered ? 1u : 0u);
        if (c.answered) {
            EXPECT_EQ(heard.heard[0], (SHeard{3004, 0, ""}));
        } else {
            // A failure is one log line, and it never quotes the request (the token).
            const std::string log = qvsim::EventLogText();
            EXPECT_EQ(CountOf(log, "[HTTP] ["), logged + 1);
            EXPECT_EQ(log.find(kToken), std::string::npos);
        }
        if (!neverAccept) {
            EXPECT_EQ(hub->Records("request").size(), 1u);
        }
    }
    EXPECT_EQ(node_.PoolSize(), 1u);  // the one socket served every case
}

TEST_F(HttpE2eTest, ValuesArriveWholeOnePairEachAndTextsComeBackDecoded) {
    auto hub = Serve({"--refuse", "3015=号码已注册 & %20 +"});
    ASSERT_TRUE(hub);
    const std::string odd = std::string("中文 & = + # % \r\n") + '\0' + "?x=1&y";
    FeedbackRecorder heard;
    RefPtr<CTestCommand> sms(new CTestCommand(3001));
    sms->Request()["cell"] = odd;
    sms->Request()["platform"] = "PC&simu=0";
    sms->Request()["simu"] = 1;
    sms->Request()["vendor"] = "TRVK";
    sms->addObserver(&heard);
    RefPtr<CTestCommand> mobile(new CTestCommand(3015));
    mobile->Request()["token"] = kToken;
    mobile->Request()["cell"] = "13800000000";
    mobile->addObserver(&heard);
    RefPtr<CTestCommand> stolen = Hot(&heard);
    stolen->Request()["token"] = "stolen-token";
    for (IHttpCommand* command :
         {static_cast<IHttpCommand*>(sms.get()), static_cast<IHttpCommand*>(mobile.get()),
          static_cast<IHttpCommand*>(stolen.get())}) {
        ASSERT_EQ(node_.SendCommand(command), 1);
        ASSERT_TRUE(qvsim::RunLoopUntil([&] { return AllIdle(); }, kWait));
    }
    EXPECT_EQ(heard.heard,
              (std::vector<SHeard>{
                  {3001, 0, ""}, {3015, 1, "号码已注册 & %20 +"}, {3004, 1, "令牌无效"}}));
    const std::vector<Json::Value> requests = hub->Records("request");
    ASSERT_EQ(requests.size(), 3u);
    Json::Value keys(Json::arrayValue);
    for (const char* key : {"cell", "platform", "requestCode", "simu", "vendor"}) {
        keys.append(key);
    }
    EXPECT_EQ(requests[0]["keys"], keys);
    EXPECT_EQ(requests[0]["values"]["cell"].asString(), odd);
    EXPECT_EQ(requests[0]["values"]["platform"].asString(), "PC&simu=0");
    EXPECT_EQ(requests[0]["values"]["simu"].asString(), "1");
}

TEST_F(HttpE2eTest, ALookUpThatNeverEndsHoldsNothingButItsOwnRequest) {
    auto hub = StartHub();
    ASSERT_TRUE(hub);
    struct SHold {
        std::mutex Mutex;
        std::condition_variable Released;
        bool Release = false;
        std::atomic<int> Running{0};
    };
    auto hold = std::make_shared<SHold>();
    platform::SetHostResolverForTesting([hold](const std::string& host) {
        platform::SHostLookupResult result;
        ++hold->Running;
        if (host == "held.hub.test") {
            std::unique_lock<std::mutex> lock(hold->Mutex);
            hold->Released.wait(lock, [&] { return hold->Release; });
            result.Error = WSAHOST_NOT_FOUND;
        } else {
            result.Addresses.push_back(htonl(INADDR_LOOPBACK));
        }
        --hold->Running;
        return result;
    });
    FeedbackRecorder held;
    node_.SetAdminServer("held.hub.test", hub->Port());
    node_.SetLimits(Short());
    ASSERT_EQ(node_.SendCommand(Hot(&held).get()), 1);
    // While that look-up waits, another request by name is answered on the same loop.
    FeedbackRecorder answered;
    node_.SetAdminServer("hub.test", hub->Port());
    node_.SetLimits(Patient());
    ASSERT_EQ(node_.SendCommand(Hot(&answered).get()), 1);
    EXPECT_TRUE(qvsim::RunLoopUntil([&] { return answered.heard.size() == 1u; }, kWait));
    // The held one ends at its connect time-out, with the look-up still running.
    EXPECT_TRUE(qvsim::RunLoopUntil([&] { return AllIdle(); }, kWait));
    EXPECT_EQ(hold->Running.load(), 1);
    EXPECT_EQ(node_.PoolSize(), 2u);
    {
        std::lock_guard<std::mutex> lock(hold->Mutex);
        hold->Release = true;
    }
    hold->Released.notify_all();
    EXPECT_TRUE(qvsim::RunLoopUntil([&] { return hold->Running.load() == 0; }, kWait));
    platform::SetHostResolverForTesting(nullptr);
    qvsim::RunLoopUntil([] { return false; }, milliseconds(50));  // the late result, if any came
    EXPECT_TRUE(held.heard.empty());
    EXPECT_TRUE(AllIdle());
    EXPECT_EQ(hub->Records("request").size(), 1u);
    EXPECT_EQ(hub->Records("request")[0]["host"].asString(), "hub.test");
}

TEST_F(HttpE2eTest, AnAnswerHandlerMaySendAgainAndTheSocketIsAlreadyIdle) {
    auto hub = Serve();
    ASSERT_TRUE(hub);
    FeedbackRecorder heard;
    RefPtr<CTestCommand> first = Hot(&heard);
    RefPtr<CTestCommand> second = Hot(&heard);
    first->AfterAnswer = [&] { EXPECT_EQ(node_.SendCommand(second.get()), 1); };
    ASSERT_EQ(node_.SendCommand(first.get()), 1);
    first.reset();  // the socket keeps its request alive
    ASSERT_TRUE(qvsim::RunLoopUntil([&] { return heard.heard.size() == 2u; }, kWait));
    EXPECT_EQ(node_.PoolSize(), 1u);
    EXPECT_EQ(second->Answers, 1);
}

TEST_F(HttpE2eTest, ReleaseDropsRequestsInFlightUntold) {
    auto hub = Serve({"--delay", "200"});
    ASSERT_TRUE(hub);
    FeedbackRecorder heard;
    RefPtr<CTestCommand> command = Hot(&heard);
    ASSERT_EQ(node_.SendCommand(command.get()), 1);
    ASSERT_TRUE(qvsim::RunLoopUntil([&] { return hub->Records("request").size() == 1u; }, kWait));
    // A socket that waits for its answer is no idle one.
    ASSERT_EQ(node_.SendCommand(Hot(&heard).get()), 1);
    EXPECT_EQ(node_.PoolSize(), 2u);
    node_.Release();
    EXPECT_EQ(node_.PoolSize(), 0u);
    // The hub's answers come to closed sockets: nobody hears of them.
    ASSERT_TRUE(qvsim::RunLoopUntil([&] { return hub->Records("close").size() == 2u; }, kWait));
    qvsim::RunLoopUntil([] { return false; }, milliseconds(50));
    EXPECT_TRUE(heard.heard.empty());
    EXPECT_EQ(command->Answers, 0);
}

}  // namespace
