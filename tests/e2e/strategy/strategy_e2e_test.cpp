// The strategy node end to end against the simulated gateway: a batch create with a refusal and a
// time-out, a refused then accepted delete, the user query replacing the cache, a modify that keeps
// the peak, the peak query, alerts, the gateway's strategy pushes reaching the node, and the module
// unloaded while the gateway still pushes.
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FakeMarketNode.h"
#include "GatewaySuite.h"
#include "LoopWait.h"
#include "hostLib/CommandMgr.h"
#include "qvEngine/MessageIds.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/json/JsonText.h"
#include "qvEngine/nodes/qvStrategy.h"
#include "qvEngine/nodes/qvTime.h"
#include "qvEngine/qvCore.h"
#include "qvStrategy/StrategyInfo.h"
#include "qvStrategy/StrategyResults.h"

namespace {

using qvEngine::RefPtr;
using qvEngine::SStrategyInfo;
using qvsim::RunLoopUntil;

constexpr char kSessionKey[] = "sk-strategy-e2e";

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

// The linked-strategy messages posted, as (strategy, alert's strategy).
class LinkedKeeper : public qvEngine::MsgObserver {
public:
    LinkedKeeper() { qvEngine::MessageMgr::Instance()->Reg(this, MSG_STRATEGY_LINKED); }
    ~LinkedKeeper() override { qvEngine::MessageMgr::Instance()->UnReg(this); }
    int OnMessage(unsigned, uintptr_t wParam, intptr_t lParam) override {
        got.emplace_back(static_cast<int>(wParam), static_cast<int>(lParam));
        return 1;
    }
    std::vector<std::pair<int, int>> got;
};

// Server texts the trader node posts (a push that follows others shows that they were read).
class TextKeeper : public qvEngine::MsgObserver {
public:
    TextKeeper() { qvEngine::MessageMgr::Instance()->Reg(this, MSG_SERVER_TEXT); }
    ~TextKeeper() override { qvEngine::MessageMgr::Instance()->UnReg(this); }
    int OnMessage(unsigned, uintptr_t wParam, intptr_t) override {
        got.emplace_back(reinterpret_cast<const char*>(wParam));
        return 1;
    }
    std::vector<std::string> got;
};

class StrategyE2E : public qvsim::GatewaySuite {
protected:
    static void SetUpTestSuite() {
        StartModules({"libqvTime.so", "libqvNetwork.so", "libqvClientBase.so", "libqvTrader.so",
                      "libqvStrategy.so"});
        // The rule codec reads the instrument's facts from the market node.
        market_ = new FakeMarketNode;
        market_->AddInstrument("rb2410", {.ExchangeId = "SHFE", .Currency = 0, .Decimals = 0});
        qvCore::Instance()->AddNode(NODE_MARKET, market_);
    }
    static void TearDownTestSuite() {
        if (qvCore::Instance() != nullptr) {
            qvCore::Instance()->RemoveNode(market_);
        }
        GatewaySuite::TearDownTestSuite();
        delete market_;
        market_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GatewaySuite::SetUp());
        node_ = qvGetNode<qvStrategy>(NODE_STRATEGY);
        ASSERT_NE(node_, nullptr);
    }
    void LogIn(std::vector<std::string> args) { GatewaySuite::LogIn(std::move(args), kSessionKey); }
    void Push(const std::string& notice) const { GatewaySuite::Push(10002, notice); }

    // The bodies of the requests of code the gateway read, in order.
    std::vector<std::string> Bodies(int code) const {
        std::vector<std::string> bodies;
        for (const Json::Value& frame : gateway_->Records("frame")) {
            const Json::Value& r = frame["json"];
            if (r.isArray() && r[0].isInt() && r[0].asInt() == code) {
                bodies.push_back(qvEngine::JsonText::Write(r[3]));
            }
        }
        return bodies;
    }
    bool WaitForRequests(int code, size_t count) const {
        return RunLoopUntil([&] { return Bodies(code).size() >= count; }, std::chrono::seconds(20));
    }

    static RefPtr<SStrategyInfo> Made(int uid, int type, qvEngine::StrategyParam* param) {
        RefPtr<SStrategyInfo> info = new SStrategyInfo;
        info->Uid = uid;
        info->Type = type;
        info->Param = param;
        return info;
    }
    static RefPtr<SStrategyInfo> TimeStrategy(int uid) {
        auto* p = new qvEngine::TimeStrategyParam;
        p->Seconds = 54000;
        return Made(uid, qvEngine::ST_TIME, p);
    }
    static qvEngine::TraceParam* Trace(const char* localId = "") {
        auto* p = new qvEngine::TraceParam;
        p->Pos = qvEngine::SPos("rb2410", qvEngine::TD_BUY, 0, qvEngine::AIM_SPECULATION);
        p->StartPoint = -30;
        p->PullbackPoint = 10;
        p->LocalId = localId;
        return p;
    }
    // A record cached by hand under sid (the gateway knows it when the test seeded it).
    SStrategyInfo* Cache(int sid, int uid, int type, qvEngine::StrategyParam* param = nullptr) {
        RefPtr<SStrategyInfo> info = Made(uid, type, param);
        info->Sid = sid;
        node_->SetStrategy(info.get());
        return node_->GetStrategy(sid);
    }

    static FakeMarketNode* market_;
    qvStrategy* node_ = nullptr;
};

FakeMarketNode* StrategyE2E::market_ = nullptr;

// A seeded strategy of uid under sid with no rules (the gateway keeps what it is given).
std::string SeedItem(int sid, int uid, int usrDef) {
    return "[" + std::to_string(sid) + ",{\"uid\":" + std::to_string(uid) +
           ",\"usr_def\":" + std::to_string(usrDef) +
           ",\"enable\":1,\"visible\":1,\"editable\":1,\"sid\":[0]},[]]";
}

TEST_F(StrategyE2E, BatchCreateWithRefusalAndTimeOutEndsInOneFinalNotice) {
    ASSERT_NO_FATAL_FAILURE(LogIn(
        {"--strategy-script", "4002=pass,refuse,hold", "--strategy-refuse-text", "额度不足"}));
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
    const std::string seed = WriteFile(
        "seed.json",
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

    // An empty answer empties that user's cache and leaves the others'.
    Cache(70, 202, qvEngine::ST_TIME);
    Keeper empty;
    ASSERT_EQ(node_->QueryStrategies(202, &empty), CMD_RET_SENT);
    ASSERT_TRUE(RunLoopUntil([&] { return !empty.got.empty(); }));
    EXPECT_EQ(empty.got[0]->Error, 0);
    EXPECT_TRUE(node_->GetStrategies(202).empty());
    EXPECT_EQ(node_->GetStrategies(201).size(), 1u);
}

TEST_F(StrategyE2E, ModifyOfATrailingStrategyKeepsItsPeak) {
    ASSERT_NO_FATAL_FAILURE(LogIn({}));
    Keeper created;
    RefPtr<SStrategyInfo> trace = Made(401, qvEngine::ST_TRACE_STOP_WIN, Trace());
    ASSERT_EQ(node_->CreateStrategy(trace.get(), &created), CMD_RET_SENT);
    ASSERT_TRUE(RunLoopUntil([&] { return !created.got.empty(); })) << gateway_->Stderr();
    ASSERT_EQ(created.got[0]->Error, 0) << created.got[0]->Text;
    const auto mine = node_->GetStrategies(401);
    ASSERT_EQ(mine.size(), 1u);
    const int sid = mine.begin()->first;
    auto* cached = dynamic_cast<qvEngine::TraceParam*>(mine.begin()->second->Param.get());
    ASSERT_NE(cached, nullptr);
    cached->SetMarket(3600, 5);  // the peak a query found
    cached->PullbackEnabled = 1;

    RefPtr<SStrategyInfo> change = new SStrategyInfo;
    change->Copy(node_->GetStrategy(sid));
    auto* changed = static_cast<qvEngine::TraceParam*>(change->Param.get());
    changed->SetMarket(1, 1);
    changed->PullbackPoint = 20;
    Keeper modified;
    ASSERT_EQ(node_->UpdateStrategy(change.get(), &modified), CMD_RET_SENT);
    ASSERT_TRUE(RunLoopUntil([&] { return !modified.got.empty(); })) << gateway_->Stderr();
    ASSERT_EQ(modified.got[0]->Error, 0) << modified.got[0]->Text;
    ASSERT_EQ(Bodies(4003).size(), 1u);
    EXPECT_EQ(Bodies(4003)[0].rfind("[" + std::to_string(sid) + ",", 0), 0u) << Bodies(4003)[0];

    auto* now = dynamic_cast<qvEngine::TraceParam*>(node_->GetStrategy(sid)->Param.get());
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->PullbackPoint, 20);
    EXPECT_EQ(now->PeakPrice, 3600);
    EXPECT_EQ(now->PeakInfo, 5u);
    EXPECT_EQ(now->MarketState, 2);
    EXPECT_EQ(now->PullbackEnabled, 1);
}

TEST_F(StrategyE2E, PeakQueryAsksThreeItemsInTurn) {
    // A 64-bit peak for the first item, none for the second, one for the third's order id.
    const std::string seed =
        WriteFile("seed.json", R"({"peaks":[[501,"rb2410",1,1,2,null,8589934592,77],
                                  [501,"rb2410",1,1,2,"L3",3700,9]]})");
    ASSERT_NO_FATAL_FAILURE(LogIn({"--strategy-seed", seed}));
    Cache(15, 501, qvEngine::ST_TRACE_STOP_WIN, Trace());
    Cache(16, 501, qvEngine::ST_TRACE_STOP_WIN, Trace("L9"));
    Cache(17, 501, qvEngine::ST_TRACE_STOP_WIN, Trace("L3"));
    std::list<qvEngine::STracePeakQuery> items;
    for (const auto& [sid, localId] : {std::pair{15, ""}, {16, "L9"}, {17, "L3"}}) {
        qvEngine::STracePeakQuery item;
        item.Sid = sid;
        item.Uid = 501;
        item.UsrDef = 1;
        item.Pos = qvEngine::SPos("rb2410", qvEngine::TD_BUY, 0, qvEngine::AIM_SPECULATION);
        item.LocalId = localId;
        items.push_back(item);
    }
    Keeper keeper;
    ASSERT_EQ(node_->QueryTraceMarket(items, &keeper), CMD_RET_SENT);
    auto state = [&](int sid) {
        return static_cast<qvEngine::TraceParam*>(node_->GetStrategy(sid)->Param.get())
            ->MarketState;
    };
    ASSERT_TRUE(RunLoopUntil([&] { return state(17) == 2; }, std::chrono::seconds(20)))
        << gateway_->Stderr();
    EXPECT_EQ(Bodies(4007),
              (std::vector<std::string>{R"([501,"rb2410",1,1,2])", R"([501,"rb2410",1,1,2,"L9"])",
                                        R"([501,"rb2410",1,1,2,"L3"])"}));
    const auto* first = static_cast<qvEngine::TraceParam*>(node_->GetStrategy(15)->Param.get());
    EXPECT_EQ(first->PeakPrice, int64_t{8589934592});
    EXPECT_EQ(first->PeakInfo, 77u);
    EXPECT_EQ(state(15), 2);
    EXPECT_EQ(state(16), 3);
    EXPECT_EQ(static_cast<qvEngine::TraceParam*>(node_->GetStrategy(17)->Param.get())->PeakPrice,
              3700);
}

TEST_F(StrategyE2E, AlertsSetQueriedAndDeletedWithOneRefusal) {
    ASSERT_NO_FATAL_FAILURE(
        LogIn({"--strategy-script", "4011=refuse", "--strategy-refuse-text", "预警删除失败"}));
    for (int sid : {31, 32}) {
        Keeper set;
        ASSERT_EQ(node_->SetStrategyAlert(
                      {sid, 601, sid * 100, "提示" + std::to_string(sid), "a.wav"}, &set),
                  CMD_RET_SENT);
        ASSERT_TRUE(RunLoopUntil([&] { return !set.got.empty(); })) << gateway_->Stderr();
        EXPECT_EQ(set.got[0]->Error, 0);
    }
    node_->GetStrategyAlerts().clear();  // forgotten here: the query brings them back
    Keeper queried;
    ASSERT_EQ(node_->QueryStrategyAlerts({31, 32}, &queried), CMD_RET_SENT);
    ASSERT_TRUE(RunLoopUntil([&] { return node_->GetStrategyAlerts().size() == 2; }))
        << gateway_->Stderr();
    const qvEngine::SStrategyAlert& alert = node_->GetStrategyAlerts().at(32);
    EXPECT_EQ(alert.Uid, 601);
    EXPECT_EQ(alert.Delta, 3200);
    EXPECT_EQ(alert.BubbleText, "提示32");
    EXPECT_EQ(alert.SoundFile, "a.wav");

    // The first delete is refused: that alert stays, the other goes.
    Keeper deleted;
    ASSERT_EQ(node_->DelStrategyAlerts({31, 32}, &deleted), CMD_RET_SENT);
    ASSERT_TRUE(WaitForRequests(4011, 2)) << gateway_->Stderr();
    ASSERT_TRUE(RunLoopUntil([&] { return node_->GetStrategyAlerts().count(32) == 0; }));
    EXPECT_EQ(node_->GetStrategyAlerts().count(31), 1u);
    ASSERT_TRUE(RunLoopUntil([&] { return !deleted.got.empty(); }));
    ASSERT_EQ(deleted.got.size(), 1u);
    const auto* result = deleted.got[0]->As<qvEngine::StrategyAlertParam>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Error, 1);
    ASSERT_EQ(result->AlertErrors.size(), 1u);
    EXPECT_EQ(result->AlertErrors[0].StrategyId, 31);
    EXPECT_EQ(result->AlertErrors[0].Text, "预警删除失败");
}

TEST_F(StrategyE2E, GatewayPushesReachTheNode) {
    const std::string seed = WriteFile("seed.json", "{\"strategies\":[" + SeedItem(41, 701, 1) +
                                                        "," + SeedItem(44, 702, 0) + "]}");
    ASSERT_NO_FATAL_FAILURE(LogIn({"--strategy-seed", seed}));
    auto* stop = new qvEngine::WinLoseParam;
    stop->Pos = qvEngine::SPos("rb2410", qvEngine::TD_BUY, 0, qvEngine::AIM_SPECULATION);
    stop->Value = 3500;
    Cache(41, 701, qvEngine::ST_STOP_LOSS, stop);
    auto* order = new qvEngine::PrefillParam;
    order->InstrumentId = "rb2410";
    Cache(42, 701, qvEngine::ST_UNDERGROUND_ORDER, order);

    // 4015: the special query for that user caches the gateway's special strategy.
    Push("[4015,702]");
    ASSERT_TRUE(
        RunLoopUntil([&] { return node_->GetStrategy(44) != nullptr; }, std::chrono::seconds(20)))
        << gateway_->Stderr();
    EXPECT_EQ(Bodies(4014), std::vector<std::string>{"[702]"});
    EXPECT_EQ(node_->GetStrategy(44)->UsrDef, 0);

    // 4008: a stop-loss is deleted, a conditional order disabled and stamped, an unknown id and
    // the trading module's array form change nothing here.
    Push("[4008,99]");
    Push("[4008,[701,41]]");
    Push("[4008,42]");
    Push("[4008,41]");
    ASSERT_TRUE(
        RunLoopUntil([&] { return node_->GetStrategy(41) == nullptr; }, std::chrono::seconds(20)))
        << gateway_->Stderr();
    EXPECT_EQ(Bodies(4004), std::vector<std::string>{"[41]"});
    SStrategyInfo* disabled = node_->GetStrategy(42);
    ASSERT_NE(disabled, nullptr);
    EXPECT_EQ(disabled->Enable, 0);
    const unsigned executedAt =
        static_cast<qvEngine::PrefillParam*>(disabled->Param.get())->ExecutedAt;
    EXPECT_NE(executedAt, 0u);
    EXPECT_LE(executedAt, qvGetNode<qvTime>(NODE_TIME)->GetServerTime());

    // 4012: one message per alert whose strategy is of the linked kind (a trailing take-profit
    // links to the system trailing take-profits).
    Cache(50, 703, qvEngine::ST_TRACE_STOP_WIN, Trace());
    Cache(51, 703, qvEngine::ST_SYS_TRACE_STOP_WIN);
    Cache(52, 703, qvEngine::ST_SYS_TRACE_STOP_WIN);
    Cache(53, 703, qvEngine::ST_STOP_LOSS);
    for (int sid : {51, 52, 53, 54}) {
        Keeper set;
        ASSERT_EQ(node_->SetStrategyAlert({sid, 703, 1, "b", "s"}, &set), CMD_RET_SENT);
        ASSERT_TRUE(RunLoopUntil([&] { return !set.got.empty(); })) << gateway_->Stderr();
    }
    LinkedKeeper linked;
    Push("[4012,50]");
    ASSERT_TRUE(RunLoopUntil([&] { return linked.got.size() >= 2; }, std::chrono::seconds(20)));
    // A round trip through the gateway after the push: nothing more was posted meanwhile.
    Push("[4015,702]");
    ASSERT_TRUE(WaitForRequests(4014, 2));
    RunLoopUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(linked.got, (std::vector<std::pair<int, int>>{{50, 51}, {50, 52}}));
}

// The nodes stopped and started again in the same process (the trading library's exit and a new
// start): the client-base node makes a new command manager, and the strategy node's push processor
// must be registered with it, not only with the first.
TEST_F(StrategyE2E, PushesReachTheNodeAfterTheNodesStartAgain) {
    qvCore::Instance()->ReleaseNodes();
    qvCore::Instance()->InitNodes();
    ASSERT_NO_FATAL_FAILURE(GatewaySuite::SetUp());
    ASSERT_NO_FATAL_FAILURE(LogIn({}));
    Push("[4015,801]");
    ASSERT_TRUE(WaitForRequests(4014, 1)) << gateway_->Stderr();
    EXPECT_EQ(Bodies(4014), std::vector<std::string>{"[801]"});
}

// Last: the module stays unloaded for the rest of the suite.
TEST_F(StrategyE2E, UnloadWhileTheGatewayPushesIsClean) {
    ASSERT_NO_FATAL_FAILURE(LogIn({}));
    Keeper alert;
    ASSERT_EQ(node_->SetStrategyAlert({15, 301, 5, "b", "s"}, &alert), CMD_RET_SENT);
    ASSERT_TRUE(RunLoopUntil([&] { return !alert.got.empty(); })) << gateway_->Stderr();
    EXPECT_EQ(node_->GetStrategyAlerts().count(15), 1u);
    // Pushes on their way while the module goes, and more after it.
    for (int i = 0; i < 20; ++i) {
        Push("[4015,301]");
        Push("[4008,15]");
    }
    ASSERT_TRUE(WaitForRequests(4014, 1)) << gateway_->Stderr();
    ASSERT_EQ(qvCore::Instance()->UnLoadqvModule("libqvStrategy.so"), 1);
    ASSERT_EQ(qvGetNode<qvStrategy>(NODE_STRATEGY), nullptr);
    // Answers to special queries sent before the unload may still come; nothing new is asked.
    Push("[4008,15]");
    Push("[4015,399]");
    Push("[4012,15]");
    TextKeeper texts;
    Push("[1011,\"仍然送达\"]");  // the trader node's server text: the pushes before it were read
    ASSERT_TRUE(RunLoopUntil([&] { return !texts.got.empty(); }, std::chrono::seconds(20)));
    for (const std::string& body : Bodies(4014)) {
        EXPECT_EQ(body, "[301]");
    }
    EXPECT_EQ(gateway_->Records("push").size(), 44u);
}

}  // namespace
