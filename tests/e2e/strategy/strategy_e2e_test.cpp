// The strategy node end to end against the simulated gateway: a batch create with a refusal and a
// time-out, a refused then accepted delete, the user query replacing the cache, an alert, and the
// module unloaded while the gateway still pushes.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BrokerSession.h"
#include "GatewayLogIn.h"
#include "LoopWait.h"
#include "PluginSuite.h"
#include "hostLib/CommandMgr.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/nodes/qvStrategy.h"
#include "qvEngine/qvCore.h"
#include "qvStrategy/StrategyInfo.h"
#include "qvStrategy/StrategyResults.h"

namespace {

using qvEngine::RefPtr;
using qvEngine::SStrategyInfo;
using qvsim::RunLoopUntil;

constexpr int kInvestorId = 880047;
constexpr char kSessionKey[] = "sk-strategy-e2e";
constexpr unsigned kAnswerTimeoutMs = 20000;

class Keeper : public qvEngine::IFeedbackObserver {
public:
    void Update(FeedbackParam* param) override { got.emplace_back(param); }
    std::vector<RefPtr<FeedbackParam>> got;
    FeedbackParam* Final() const {
        for (const auto& r : got) {
            if (r->Error == 2) {
                return r.get();
            }
        }
        return nullptr;
    }
};

class StrategyE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        suite_ = new qvsim::CPluginSuite({"libqvTime.so", "libqvNetwork.so", "libqvClientBase.so",
                                          "libqvTrader.so", "libqvStrategy.so"});
        std::string error;
        ASSERT_TRUE(suite_->Start(qvsim::kDummyRc4Key, qvsim::kDummyToken, &error)) << error;
        hostLib::CommandMgr::Instance()->SetTimeout(kAnswerTimeoutMs);
    }
    static void TearDownTestSuite() {
        delete suite_;
        suite_ = nullptr;
    }
    void SetUp() override {
        node_ = qvGetNode<qvStrategy>(NODE_STRATEGY);
        ASSERT_NE(node_, nullptr);
        hostLib::CommandMgr::Instance()->SetTimeout(kAnswerTimeoutMs);
    }
    void TearDown() override {
        if (auto* network = qvGetNode<qvNetwork>(NODE_NETWORK)) {
            network->CloseTradeServer();
            network->CloseAuthServer();
        }
        gateway_.reset();
        auth_.reset();
    }
    void LogIn(std::vector<std::string> args) {
        const std::string run = std::to_string(++runs_);
        push_file_ = suite_->Folder() + "/pushes-" + run + ".jsonl";
        std::ofstream(push_file_).flush();
        args.insert(args.end(), {"--push-file", push_file_});
        qvsim::LinkMessages links;
        ASSERT_NO_FATAL_FAILURE(qvsim::LogInTrader(
            {suite_->Folder() + "/sessions-" + run + ".jsonl", kInvestorId, kSessionKey, args, {}},
            links, &gateway_, &auth_));
        ASSERT_NO_FATAL_FAILURE(qvsim::AuthenticateGateway(*gateway_));
    }
    void Push(const std::string& body) {
        std::ofstream(push_file_, std::ios::app) << "{\"push\":10002,\"body\":" << body << "}\n";
    }
    std::string Seed(const std::string& json) {
        const std::string path = suite_->Folder() + "/seed-" + std::to_string(runs_ + 1) + ".json";
        std::ofstream(path) << json;
        return path;
    }
    static RefPtr<SStrategyInfo> TimeStrategy(int uid) {
        RefPtr<SStrategyInfo> info = new SStrategyInfo;
        info->Uid = uid;
        info->Type = qvEngine::ST_TIME;
        auto* p = new qvEngine::TimeStrategyParam;
        p->Seconds = 54000;
        info->Param = p;
        return info;
    }

    static qvsim::CPluginSuite* suite_;
    static int runs_;
    qvStrategy* node_ = nullptr;
    std::unique_ptr<qvsim::CSimProcess> gateway_;
    std::unique_ptr<qvsim::CSimProcess> auth_;
    std::string push_file_;
};

qvsim::CPluginSuite* StrategyE2E::suite_ = nullptr;
int StrategyE2E::runs_ = 0;

TEST_F(StrategyE2E, BatchCreateWithRefusalAndTimeOutEndsInOneFinalNotice) {
    ASSERT_NO_FATAL_FAILURE(LogIn({"--strategy-script", "4002=pass,refuse,hold",
                                   "--strategy-refuse-text", "额度不足"}));
    hostLib::CommandMgr::Instance()->SetTimeout(1500);
    Keeper keeper;
    RefPtr<SStrategyInfo> info = TimeStrategy(0);
    ASSERT_NE(node_->CreateStrategies({101, 102, 103}, info.get(), &keeper), nullptr);
    ASSERT_TRUE(RunLoopUntil([&] { return keeper.Final() != nullptr; }, std::chrono::seconds(20)))
        << gateway_->Stderr();
    auto* final = keeper.Final()->As<qvEngine::NewStrategyParam>();
    ASSERT_NE(final, nullptr);
    EXPECT_EQ(final->UserErrors.size(), 2u);
    int finals = 0;
    for (const auto& r : keeper.got) {
        finals += r->Error == 2 ? 1 : 0;
    }
    EXPECT_EQ(finals, 1);
    int refused = 0;
    int timedOut = 0;
    for (const auto& [uid, text] : final->UserErrors) {
        refused += text == "额度不足" ? 1 : 0;
        timedOut += text == "创建策略超时" ? 1 : 0;
    }
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(timedOut, 1);
    size_t cached = 0;
    for (int uid : {101, 102, 103}) {
        cached += node_->GetStrategies(uid).size();
    }
    EXPECT_EQ(cached, 1u);
}

TEST_F(StrategyE2E, DeleteRefusedThenAcceptedAndQueryReplacesTheCache) {
    const std::string seed = Seed(
        R"({"strategies":[[5,{"uid":201,"usr_def":1,"enable":1,"visible":1,"editable":1,"sid":[0]},
            [{"enable":1,"comp_a":"time","comp_b":54000,"comp_params":[],"params":[],"action":0,
              "trigger":1}]],
            [6,{"uid":201,"usr_def":0,"enable":1,"visible":1,"editable":1,"sid":[0]},[]]]})");
    ASSERT_NO_FATAL_FAILURE(LogIn({"--strategy-seed", seed, "--strategy-script", "4004=refuse"}));
    Keeper query;
    ASSERT_EQ(node_->QueryStrategies(201, &query), CMD_RET_SENT);
    ASSERT_TRUE(RunLoopUntil([&] { return !query.got.empty(); })) << gateway_->Stderr();
    ASSERT_EQ(node_->GetStrategies(201).size(), 2u);
    EXPECT_EQ(node_->GetStrategy(6)->UsrDef, 0);

    Keeper first;
    ASSERT_NE(node_->DeleteStrategies({5}, &first), nullptr);
    ASSERT_TRUE(RunLoopUntil([&] { return first.Final() != nullptr; })) << gateway_->Stderr();
    ASSERT_NE(node_->GetStrategy(5), nullptr);
    EXPECT_EQ(node_->GetStrategy(5)->Deleting, 0);
    Keeper second;
    ASSERT_NE(node_->DeleteStrategies({5}, &second), nullptr);
    ASSERT_TRUE(RunLoopUntil([&] { return second.Final() != nullptr; })) << gateway_->Stderr();
    EXPECT_EQ(node_->GetStrategy(5), nullptr);
    EXPECT_TRUE(second.Final()->As<qvEngine::DelStrategyParam>()->UserErrors.empty());

    // The gateway now holds only strategy 6; a fresh query leaves only it cached.
    node_->SetStrategy(TimeStrategy(201).get());  // a local record (id -1) the answer replaces
    Keeper again;
    ASSERT_EQ(node_->QueryStrategies(201, &again), CMD_RET_SENT);
    ASSERT_TRUE(RunLoopUntil([&] { return !again.got.empty(); }));
    const auto mine = node_->GetStrategies(201);
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine.begin()->first, 6);
}

TEST_F(StrategyE2E, UnloadWhileTheGatewayPushesIsClean) {
    ASSERT_NO_FATAL_FAILURE(LogIn({}));
    Keeper alert;
    ASSERT_EQ(node_->SetStrategyAlert({15, 301, 5, "b", "s"}, &alert), CMD_RET_SENT);
    ASSERT_TRUE(RunLoopUntil([&] { return !alert.got.empty(); })) << gateway_->Stderr();
    EXPECT_EQ(node_->GetStrategyAlerts().count(15), 1u);
    ASSERT_EQ(qvCore::Instance()->UnLoadqvModule("libqvStrategy.so"), 1);
    ASSERT_EQ(qvGetNode<qvStrategy>(NODE_STRATEGY), nullptr);
    Push("[4008,15]");
    Push("[4015,301]");
    RunLoopUntil([] { return false; }, std::chrono::milliseconds(500));
    for (const Json::Value& frame : gateway_->Records("frame")) {
        const Json::Value& r = frame["json"];
        EXPECT_FALSE(r.isArray() && r[0].isInt() && r[0].asInt() == 4014);
    }
}

}  // namespace
