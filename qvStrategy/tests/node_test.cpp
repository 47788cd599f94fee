// The node's own behaviour: the pushes it reacts to, the trade-sync observers, linked-strategy
// messages, the cache index by account and the push processor's removal at unload.
#include "NodeFixture.h"

namespace strategy::test {
namespace {

using namespace qvEngine;

class NodeTest : public NodeFixture {};

TEST_F(NodeTest, ExecutedPushDeletesDisablesOrOnlyLogs) {
    struct Case {
        const char* name;
        const char* push;
        int sentCode;  // 0: nothing sent
        bool synced;
    };
    Cache(15, 7, ST_STOP_LOSS, StopOn());
    Cache(16, 7, ST_UNDERGROUND_ORDER, OrderAt(34200));
    Cache(17, 7, ST_STOP_LOSS, StopOn())->UsrDef = 0;
    const Case cases[] = {
        {"user stop-loss", "[4008,15]", 4004, true},
        {"conditional order", "[4008,16]", 0, true},
        {"system strategy", "[4008,17]", 0, false},
        {"unknown id", "[4008,99]", 0, false},
        {"array form (the trading module's)", "[4008,[7,15]]", 0, false},
        {"text type", "[\"4008\",15]", 0, false},
        {"other type", "[4009,15]", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        listener_.syncs.clear();
        const size_t sent = links_.sent.size();
        Push(c.push);
        if (c.sentCode != 0) {
            ASSERT_EQ(links_.sent.size(), sent + 1);
            EXPECT_EQ(Last()[0].asInt(), c.sentCode);
            EXPECT_EQ(Last()[3][0].asInt(), 15);
            EXPECT_EQ(node_->GetStrategy(15)->Deleting, 1);
        } else {
            EXPECT_EQ(links_.sent.size(), sent);
        }
        EXPECT_EQ(listener_.syncs.size(), c.synced ? 1u : 0u);
        if (c.synced) {
            EXPECT_EQ(listener_.syncs[0], (std::pair<unsigned long, int>{1, 7}));
        }
    }
    SStrategyInfo* order = node_->GetStrategy(16);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->Enable, 0);
    EXPECT_EQ(static_cast<PrefillParam*>(order->Param.get())->ExecutedAt, kServerTime);
    EXPECT_EQ(node_->GetStrategy(17)->Enable, 1);
}

TEST_F(NodeTest, SpecialPushQueriesThatUser) {
    Push("[4015,8]");
    ASSERT_EQ(links_.sent.size(), 1u);
    EXPECT_EQ(Last()[0].asInt(), 4014);
    EXPECT_EQ(Last()[3][0].asInt(), 8);
}

TEST_F(NodeTest, LinkedPushPostsOnePerAlertOfTheLinkedKind) {
    struct Case {
        int type;
        int linked;
    };
    const Case cases[] = {{ST_TIME, ST_TIME},
                          {ST_TRACE_STOP_WIN, ST_SYS_TRACE_STOP_WIN},
                          {ST_TRACE_STOP_LOSS, ST_SYS_TRACE_STOP_LOSS},
                          {ST_STOP_LOSS, ST_POSITION_STOP_LOSS},
                          {ST_STOP_WIN, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        node_->GetStrategyAlerts().clear();
        Cache(1, 7, c.type);
        if (c.linked != -1) {
            Cache(30, 7, c.linked);
            Cache(31, 7, c.linked);
        }
        Cache(32, 7, ST_ABS_EQUITY);
        for (int sid : {30, 31, 32, 33}) {  // 33 is not cached
            node_->GetStrategyAlerts()[sid].StrategyId = sid;
        }
        LinkedKeeper keeper;
        Push("[4012,1]");
        const std::vector<std::pair<int, int>> want =
            c.linked == -1 ? std::vector<std::pair<int, int>>{}
                           : std::vector<std::pair<int, int>>{{1, 30}, {1, 31}};
        EXPECT_EQ(keeper.got, want);
        node_->RemoveStrategies({30, 31});
    }
}

TEST_F(NodeTest, ObserverStaysUntilEveryKindItRegisteredIsRemoved) {
    struct Case {
        unsigned removed;
        bool stays;
    };
    const Case cases[] = {{TRADE_SYNC_STRATEGY, true},
                          {TRADE_SYNC_STRATEGY_ALERT, true},
                          {TRADE_SYNC_STRATEGY | TRADE_SYNC_STRATEGY_ALERT, false},
                          {0xffffffffu, false}};
    for (const Case& c : cases) {
        Listener other;
        node_->AddTradeSyncObserver(&other, TRADE_SYNC_STRATEGY);
        node_->AddTradeSyncObserver(&other, TRADE_SYNC_STRATEGY_ALERT);
        node_->RemoveTradeSyncObserver(&other, c.removed);
        EXPECT_EQ(node_->SyncKinds(&other),
                  c.stays ? TRADE_SYNC_STRATEGY | TRADE_SYNC_STRATEGY_ALERT : 0u);
        node_->NotifyStrategySync(3, TRADE_SYNC_STRATEGY_ALERT);
        EXPECT_EQ(other.syncs.size(), c.stays ? 1u : 0u);
        node_->RemoveTradeSyncObserver(&other, 0xffffffffu);
    }
}

// Every observer in the map is told, whatever kinds it registered: none at all included. Removing
// no kinds takes it out.
TEST_F(NodeTest, AnObserverRegisteredWithNoKindsIsToldToo) {
    Listener none;
    node_->AddTradeSyncObserver(&none, 0);
    node_->NotifyStrategySync(3, TRADE_SYNC_STRATEGY_ALERT);
    ASSERT_EQ(none.syncs.size(), 1u);
    node_->RemoveTradeSyncObserver(&none, 0);
    node_->NotifyStrategySync(3, TRADE_SYNC_STRATEGY_ALERT);
    EXPECT_EQ(none.syncs.size(), 1u);
}

// An observer that leaves, and adds another, from inside its Update.
class Leaver : public ITradeSyncObserver {
public:
    Leaver(StrategyImpl* node, ITradeSyncObserver* added) : node_(node), added_(added) {}
    void Update(unsigned long, int) override {
        ++calls;
        node_->RemoveTradeSyncObserver(this, 0xffffffffu);
        node_->AddTradeSyncObserver(added_, TRADE_SYNC_STRATEGY);
    }
    using IObserver::Update;
    int calls = 0;

private:
    StrategyImpl* node_;
    ITradeSyncObserver* added_;
};

TEST_F(NodeTest, ObserversMayChangeTheListFromUpdateAndDeadOnesAreSkipped) {
    Listener late;
    Leaver leaver(node_.get(), &late);
    node_->AddTradeSyncObserver(&leaver, TRADE_SYNC_STRATEGY);
    {
        Listener dies;
        node_->AddTradeSyncObserver(&dies, TRADE_SYNC_STRATEGY);
    }
    node_->NotifyStrategySync(7, TRADE_SYNC_STRATEGY);
    node_->NotifyStrategySync(7, TRADE_SYNC_STRATEGY);
    EXPECT_EQ(leaver.calls, 1);
    EXPECT_EQ(late.syncs.size(), 1u);
    node_->RemoveTradeSyncObserver(&late, 0xffffffffu);
}

TEST_F(NodeTest, CacheIndexFollowsReplacementAndRemoval) {
    EXPECT_TRUE(node_->GetStrategies(7).empty());
    Cache(15, 7, ST_TIME);
    Cache(16, 7, ST_TIME);
    Cache(15, 8, ST_TIME);  // the same id, now of another account
    EXPECT_EQ(node_->GetStrategies(7).size(), 1u);
    EXPECT_EQ(node_->GetStrategies(8).size(), 1u);
    node_->SetStrategy(nullptr);
    node_->RemoveStrategies({15, 99});
    EXPECT_TRUE(node_->GetStrategies(8).empty());
    EXPECT_EQ(node_->CachedCount(), 1u);
}

TEST_F(NodeTest, TracePeakArmsAndAsksOnlyWhileAPeakIsNeeded) {
    Cache(15, 7, ST_TRACE_STOP_WIN, TraceOn("L1"));
    node_->QueryTracePeak(15);
    ASSERT_EQ(links_.sent.size(), 1u);
    EXPECT_EQ(qvEngine::JsonText::Write(Last()[3]), R"([7,"rb2410",1,1,2,"L1"])");
    EXPECT_EQ(static_cast<TraceParam*>(node_->GetStrategy(15)->Param.get())->PullbackEnabled, 1);
    Pass(Last(), "[3600,1]");
    node_->QueryTracePeak(15);  // peak known
    Cache(16, 7, ST_STOP_LOSS, StopOn());
    node_->QueryTracePeak(16);
    node_->QueryTracePeak(99);
    EXPECT_EQ(links_.sent.size(), 1u);
}

// A stop and a new start of the nodes: the client-base node deletes the command manager and makes
// a new one, with which the node registers its push processor again.
TEST_F(NodeTest, PushesReachTheNodeAfterTheNodesStartAgain) {
    core_->ReleaseNodes();
    manager_.reset();
    manager_ = std::make_unique<hostLib::CommandMgr>(&clock_);
    core_->InitNodes();
    core_->InitNodes();  // a second start without a stop registers once
    Push("[4015,8]");
    ASSERT_EQ(links_.sent.size(), 1u);
    EXPECT_EQ(Last()[0].asInt(), 4014);
    EXPECT_EQ(Last()[3][0].asInt(), 8);
}

TEST_F(NodeTest, PushesAfterUnloadReachNoNode) {
    Cache(15, 7, ST_STOP_LOSS, StopOn());
    ASSERT_EQ(node_->QueryStrategies(7, nullptr), CMD_RET_SENT);
    const Json::Value pending = Last();
    UnloadNode();
    Push("[4008,15]");
    Push("[4015,7]");
    Pass(pending, "[]");
    EXPECT_EQ(links_.sent.size(), 1u);
}

}  // namespace
}  // namespace strategy::test
