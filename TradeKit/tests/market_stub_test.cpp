// The keeper of quote subscriptions against a market node that writes down what it is asked, on a
// dispatcher with a simulated clock.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "FakeMarketNode.h"
#include "FakeNetworkNode.h"
#include "market/RTMarketStub.h"
#include "qvEngine/Log.h"
#include "qvEngine/ManualLoopClock.h"
#include "qvEngine/qvCore.h"
#include "qvEngine/trade/TraderTypes.h"
#include "qvTraderImpl.h"

namespace {

using tradeKit::RTMarketStub;
using IdSet = std::set<std::string>;
using Journal = std::vector<std::string>;

std::string Join(const IdSet& ids) {
    std::string out;
    for (const std::string& id : ids) {
        out += (out.empty() ? "" : ",") + id;
    }
    return out;
}

// Writes down the calls of the keeper and holds the instruments a server would hold.
class RecordingMarket : public FakeMarketNode {
public:
    explicit RecordingMarket(Journal& journal) : journal_(journal) {}
    void SubscribeMarket(const IdSet& ids) override {
        journal_.push_back("sub:" + Join(ids));
        held.insert(ids.begin(), ids.end());
    }
    void UnSubscribeMarket(const IdSet& ids) override {
        journal_.push_back("unsub:" + Join(ids));
        for (const std::string& id : ids) {
            held.erase(id);
        }
    }
    void QueryRecentMarkets(const IdSet& ids, int count) override {
        journal_.push_back("recent" + std::to_string(count) + ":" + Join(ids));
    }
    void Lock(int arg) override { journal_.push_back("lock" + std::to_string(arg)); }
    void ApplyMarketInfos() override { journal_.push_back("apply"); }
    void NotifyRealTimeMarkets() override { journal_.push_back("notify"); }
    void Unlock() override { journal_.push_back("unlock"); }

    IdSet held;

private:
    Journal& journal_;
};

class RecordingTrader : public qvTraderImpl {
public:
    explicit RecordingTrader(Journal& journal) : journal_(journal) {}
    void CalcUserCapital(int user) override {
        journal_.push_back("capital" + std::to_string(user));
    }

private:
    Journal& journal_;
};

class TestManager : public qvEngine::MessageMgr {
public:
    explicit TestManager(qvEngine::EventLoop& loop) : MessageMgr(loop) {}
    ~TestManager() override = default;
};

class MarketStubTest : public ::testing::Test {
protected:
    MarketStubTest() {
        network_.info.InvestorId = 7;
        core_.AddNode(NODE_TRADER, &trader_);
        core_.AddNode(NODE_NETWORK, &network_);
        core_.AddNode(NODE_MARKET, &market_);
    }
    ~MarketStubTest() override {
        stub_.reset();  // leaves the trader node and the dispatcher before they go
        core_.RemoveNode(&market_);
        core_.RemoveNode(&network_);
        core_.RemoveNode(&trader_);
    }

    // Lets simulated time pass and delivers what became due.
    void Pass(int ms) {
        clock_.Advance(std::chrono::milliseconds(ms));
        loop_.RunReady();
    }
    Journal Take() { return std::exchange(journal_, {}); }
    RTMarketStub& Stub() { return *stub_; }
    void AddPosition(int account, const std::string& id, int direction) {
        auto* position = new qvEngine::SPositionInfo();
        position->Pos = qvEngine::SPos(id, direction);
        trader_.GetPositionInfos(account).Add(position);
    }

    Journal journal_;
    qvEngine::ManualLoopClock clock_;
    qvEngine::EventLoop loop_{&clock_};
    TestManager manager_{loop_};
    qvCore core_;
    RecordingTrader trader_{journal_};
    FakeNetworkNode network_;
    RecordingMarket market_{journal_};
    std::unique_ptr<RTMarketStub> stub_ = std::make_unique<RTMarketStub>(&manager_);
};

// One change of a scripted burst: what a requester does, then how long nothing happens.
struct Step {
    std::function<void(RTMarketStub&)> change;
    int then_ms;
};

TEST_F(MarketStubTest, BurstsReachTheMarketNodeAsOneChangeOfTheUnion) {
    auto sub = [](int r, IdSet ids) { return [=](RTMarketStub& s) { s.Subscribe(r, ids); }; };
    auto unsub = [](int r, IdSet ids) { return [=](RTMarketStub& s) { s.Unsubscribe(r, ids); }; };
    auto unsubAll = [](int r) { return [=](RTMarketStub& s) { s.UnsubscribeAll(r); }; };
    auto append = [](int r) { return [=](RTMarketStub& s) { s.SetSubMarketFlag(r, 1); }; };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Journal expected;  // after the last step and a further second
    };
    const Case cases[] = {
        {"one requester", {{sub(1, {"a", "b"}), 0}}, {"recent50:a,b", "sub:a,b"}},
        {"a replaced set unsubscribes what it lost, although it was never sent",
         {{sub(1, {"a"}), 500}, {sub(1, {"b"}), 0}},
         {"unsub:a", "recent50:b", "sub:b"}},
        {"with the append flag the sets add up",
         {{append(1), 0}, {sub(1, {"a"}), 500}, {sub(1, {"b"}), 0}},
         {"recent50:a,b", "sub:a,b"}},
        {"an instrument another requester wants is not unsubscribed",
         {{sub(1, {"a"}), 0}, {sub(2, {"a", "c"}), 0}, {unsubAll(1), 0}},
         {"recent50:a,c", "sub:a,c"}},
        {"wanted, unwanted and wanted again in one burst",
         {{sub(1, {"a"}), 100}, {unsub(1, {"a"}), 100}, {sub(2, {"a"}), 0}},
         {"recent50:a", "sub:a"}},
        {"unwanted within the burst",
         {{sub(1, {"a", "b"}), 499}, {unsub(1, {"b", "zz"}), 499}, {unsubAll(1), 0}},
         {"unsub:a,b"}},
        {"nothing wanted changes nothing",
         {{unsubAll(3), 0}, {unsub(4, {"a"}), 0}, {sub(5, {}), 0}},
         {}},
    };
    for (const Case& c : cases) {
        stub_ = std::make_unique<RTMarketStub>(&manager_);
        Take();
        for (const Step& step : c.steps) {
            step.change(Stub());
            Pass(step.then_ms);
        }
        EXPECT_EQ(Take(), Journal{}) << c.name << ": sent within the burst's second";
        Pass(1000);
        EXPECT_EQ(Take(), c.expected) << c.name;
        EXPECT_TRUE(Stub().PendingSubscribe().empty()) << c.name;
        EXPECT_TRUE(Stub().PendingUnsubscribe().empty()) << c.name;
        Pass(5000);
        EXPECT_EQ(Take(), Journal{}) << c.name << ": flushed twice";
    }
}

// Changes go out a second after the first unsent one, however many follow it; a call that
// changes nothing (a position notice of the same instruments, every 600 ms) starts no timer and
// holds nothing back.
TEST_F(MarketStubTest, AChangeGoesOutASecondAfterTheFirstUnsentOne) {
    Stub().Subscribe(1, {"a0"});
    Pass(999);
    Stub().Subscribe(1, {"a1"});
    Pass(1);
    EXPECT_EQ(Take(), (Journal{"unsub:a0", "recent50:a1", "sub:a1"}));
    Stub().UnsubscribeAll(1);  // a change after the flush has a second of its own
    Pass(999);
    EXPECT_EQ(Take(), Journal{});
    Pass(1);
    EXPECT_EQ(Take(), (Journal{"unsub:a1"}));

    Stub().Register();
    AddPosition(10001, "cu2409", qvEngine::TD_BUY);
    trader_.NotifyTradeSync(10001, TRADE_SYNC_POSITION);
    Pass(1000);
    EXPECT_EQ(Take(), (Journal{"recent50:cu2409", "sub:cu2409"}));
    for (int notice = 0; notice < 50; ++notice) {
        trader_.NotifyTradeSync(10001, TRADE_SYNC_POSITION);
        if (notice != 11) {  // 11 comes while rb2410 waits for its second
            EXPECT_EQ(Stub().FlushTimer(), 0u) << notice;
        }
        if (notice == 10) {
            Stub().Subscribe(2, {"rb2410"});
        }
        Pass(600);
        if (notice == 11) {
            EXPECT_EQ(Take(), (Journal{"recent50:rb2410", "sub:rb2410"}));
        }
    }
    EXPECT_EQ(Take(), Journal{});
}

TEST_F(MarketStubTest, SetSubMarketFlagReturnsThePreviousWordAndANegativeRequesterClearsAll) {
    struct Call {
        unsigned long requester;
        unsigned long flag;
        unsigned long returned;
    };
    const Call calls[] = {
        {1, 1, 0},
        {1, 3, 1},
        {2, 5, 0},
        {1, 0, 3},
        {1, 7, 0},
        {0x80000001ul, 9, 0},  // read as a negative int: everything is cleared
        {1, 0, 0},
        {2, 0, 0},
        {0xFFFFFFFF00000002ul, 4, 0},  // only the low 32 bits name the requester
        {2, 0, 4},
    };
    for (const Call& call : calls) {
        EXPECT_EQ(Stub().SetSubMarketFlag(call.requester, call.flag), call.returned)
            << call.requester << " " << call.flag;
    }
}

TEST_F(MarketStubTest, ResubscribeAllSendsEveryWantedInstrumentAtOnce) {
    Stub().Subscribe(1, {"a", "b"});
    Stub().Subscribe(2, {"b", "c"});
    Pass(1000);
    Take();
    Stub().Subscribe(1, {"d"});  // a pending: a unsubscribed, d subscribed
    Stub().ResubscribeAll();
    EXPECT_EQ(Take(), (Journal{"unsub:a", "recent50:b,c,d", "sub:b,c,d"}));
    EXPECT_EQ(market_.held, (IdSet{"b", "c", "d"}));
    Pass(1000);
    EXPECT_EQ(Take(), Journal{}) << "the burst's timer has nothing left to send";

    stub_ = std::make_unique<RTMarketStub>(&manager_);
    Stub().ResubscribeAll();
    EXPECT_EQ(Take(), Journal{}) << "nothing wanted, nothing sent";
}

TEST_F(MarketStubTest, MessagesSubscribeUnsubscribeAndRunTheTickStep) {
    Stub().Register();
    const char id[] = "cu2409";
    std::string longest(RTMarketStub::kMaxMessageIdLength, 'x');
    std::string tooLong(RTMarketStub::kMaxMessageIdLength + 1, 'y');
    manager_.Send(MSG_MARKET_SUBSCRIBE, 3, reinterpret_cast<intptr_t>(id));
    manager_.Send(MSG_MARKET_SUBSCRIBE, 4, 0);
    manager_.Send(MSG_MARKET_SUBSCRIBE, 4, reinterpret_cast<intptr_t>(tooLong.c_str()));
    manager_.Send(MSG_MARKET_SUBSCRIBE, 5, reinterpret_cast<intptr_t>(longest.c_str()));
    EXPECT_EQ(Stub().Requests(), (std::map<int, IdSet>{{3, {"cu2409"}}, {5, {longest}}}));
    Pass(1000);
    EXPECT_EQ(Take(), (Journal{"recent50:cu2409," + longest, "sub:cu2409," + longest}));

    manager_.Send(MSG_MARKET_UNSUBSCRIBE, 5, 0);
    Pass(1000);
    EXPECT_EQ(Take(), (Journal{"unsub:" + longest}));

    const Journal step = {"lock-1", "apply", "capital7", "notify", "unlock"};
    manager_.Send(MSG_MARKET_TICK, 0, 0);
    EXPECT_EQ(Take(), step);
    manager_.Send(MSG_MARKET_RECENT, 0, 0);
    EXPECT_EQ(Take(), Journal{}) << "recent ticks with wParam 0 are not applied";
    manager_.Send(MSG_MARKET_RECENT, 1, 0);
    EXPECT_EQ(Take(), step);
    EXPECT_EQ(manager_.Processs(MSG_MARKET_TICK, 0, 0), 1);
    Take();

    std::ifstream in(qvEngine::CLog::instance()->Path(), std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("订阅行情: 合约为空"), std::string::npos);
    EXPECT_NE(log.find("订阅行情: 合约过长"), std::string::npos);

    Stub().Unregister();
    manager_.Send(MSG_MARKET_TICK, 0, 0);
    trader_.NotifyTradeSync(10001, TRADE_SYNC_POSITION);
    Pass(1000);
    EXPECT_EQ(Take(), Journal{}) << "unregistered";
}

TEST_F(MarketStubTest, PositionChangesReplaceTheAccountsRequesterSet) {
    Stub().Register();
    Stub().Subscribe(1, {"rb2410"});
    Pass(1000);
    EXPECT_EQ(Take(), (Journal{"recent50:rb2410", "sub:rb2410"}));
    AddPosition(10001, "cu2409", qvEngine::TD_BUY);
    AddPosition(10001, "cu2409", qvEngine::TD_SELL);
    AddPosition(10001, "rb2410", qvEngine::TD_BUY);
    AddPosition(10002, "al2409", qvEngine::TD_BUY);
    trader_.NotifyTradeSync(10001, TRADE_SYNC_SUBMIT);
    EXPECT_EQ(Stub().FlushTimer(), 0u) << "other kinds are ignored";
    trader_.NotifyTradeSync(10001, TRADE_SYNC_POSITION);
    Pass(1000);
    EXPECT_EQ(Take(), (Journal{"recent50:cu2409", "sub:cu2409"}));
    EXPECT_EQ(Stub().Requests().at(10005), (IdSet{"cu2409", "rb2410"}));

    // Both positions closed: cu2409 goes, rb2410 stays for requester 1.
    trader_.GetPositionInfos(10001).Clear();
    trader_.NotifyTradeSync(10001, TRADE_SYNC_POSITION);
    Pass(1000);
    EXPECT_EQ(Take(), (Journal{"unsub:cu2409"}));
}

// Random subscribe, unsubscribe, flag and resubscription sequences against a model of the wanted
// sets: after every flush the server holds the union of the sets, and the pending sets never
// share an instrument.
TEST_F(MarketStubTest, PropertyServerHoldsTheUnionAfterEveryFlush) {
    std::mt19937 random(35);
    const std::vector<std::string> pool = {"a", "b", "c", "d", "e", "f"};
    for (int run = 0; run < 40; ++run) {
        stub_ = std::make_unique<RTMarketStub>(&manager_);
        market_.held.clear();
        std::map<int, IdSet> model;
        std::map<int, bool> appending;
        auto pick = [&] {
            IdSet ids;
            for (const std::string& id : pool) {
                if (random() % 3 == 0) {
                    ids.insert(id);
                }
            }
            return ids;
        };
        for (int op = 0; op < 60; ++op) {
            const int requester = static_cast<int>(random() % 4) - 1;  // -1 .. 2
            switch (random() % 7) {
                case 0:
                case 1: {
                    const IdSet ids = pick();
                    if (!appending[requester]) {
                        model[requester].clear();
                    }
                    model[requester].insert(ids.begin(), ids.end());
                    Stub().Subscribe(requester, ids);
                    break;
                }
                case 2: {
                    const IdSet ids = pick();
                    for (const std::string& id : ids) {
                        model[requester].erase(id);
                    }
                    Stub().Unsubscribe(requester, ids);
                    break;
                }
                case 3:
                    model[requester].clear();
                    Stub().UnsubscribeAll(requester);
                    break;
                case 4: {
                    const unsigned long flag = random() % 2;
                    if (requester < 0) {
                        appending.clear();
                    } else {
                        appending[requester] = flag != 0;
                    }
                    Stub().SetSubMarketFlag(static_cast<unsigned long>(requester), flag);
                    break;
                }
                case 5:
                    Stub().ResubscribeAll();
                    break;
                default:
                    Pass(1000);
                    break;
            }
            for (const std::string& id : Stub().PendingSubscribe()) {
                ASSERT_EQ(Stub().PendingUnsubscribe().count(id), 0u) << "run " << run;
            }
            IdSet wanted;
            for (const auto& [r, ids] : model) {
                wanted.insert(ids.begin(), ids.end());
            }
            if (Stub().FlushTimer() == 0) {
                ASSERT_EQ(market_.held, wanted) << "run " << run << " op " << op;
            }
        }
        Take();
    }
}

}  // namespace
