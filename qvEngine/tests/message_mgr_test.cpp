#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "qvEngine/Check.h"
#include "qvEngine/ManualLoopClock.h"
#include "qvEngine/MessageMgr.h"

using namespace std::chrono_literals;
using qvEngine::MessageMgr;
using qvEngine::SetWrongThreadFatalForTesting;
using Strings = std::vector<std::string>;

namespace {

// Appends "<name>:<msg>" or "<name>:tick<id>" to a shared journal, then runs an optional action.
class Probe : public qvEngine::MsgObserver, public qvEngine::TimerObserver {
public:
    Probe(std::string name, Strings& journal) : name_(std::move(name)), journal_(journal) {}
    int OnMessage(unsigned msg, uintptr_t, intptr_t) override {
        journal_.push_back(name_ + ":" + std::to_string(msg));
        if (on_message) {
            on_message(msg);
        }
        return 1;
    }
    void OnTimer(unsigned id) override {
        journal_.push_back(name_ + ":tick" + std::to_string(id));
        if (on_timer) {
            on_timer(id);
        }
    }
    std::function<void(unsigned)> on_message;
    std::function<void(unsigned)> on_timer;

private:
    std::string name_;
    Strings& journal_;
};

// A manager of its own on a loop with a simulated clock, so that every test starts from the first
// ids. Observers used with it unregister by hand: their destructors reach only the singleton.
class TestManager : public MessageMgr {
public:
    explicit TestManager(qvEngine::EventLoop& loop) : MessageMgr(loop) {}
    ~TestManager() override = default;
};

class MessageMgrTest : public ::testing::Test {
protected:
    qvEngine::ManualLoopClock clock_;
    qvEngine::EventLoop loop_{&clock_};
    TestManager mgr_{loop_};
    Strings journal_;
    Probe a_{"a", journal_};
    Probe b_{"b", journal_};
    Probe all_{"all", journal_};

    void TearDown() override {
        for (Probe* p : {&a_, &b_, &all_}) {
            mgr_.UnReg(p);
        }
    }
    void Run() { loop_.RunReady(); }
};

TEST_F(MessageMgrTest, FirstIdsAndRefusedArguments) {
    EXPECT_EQ(mgr_.Reg(&a_, 1), 2u);
    EXPECT_EQ(mgr_.Reg(&a_, 1), 3u);
    EXPECT_EQ(mgr_.Reg(nullptr, 1), 0u);
    EXPECT_EQ(mgr_.StartTimer(nullptr, 10), 0u);  // uses no id up
    EXPECT_EQ(mgr_.StartTimer(&a_, 10), 101u);
    EXPECT_EQ(mgr_.StartTimer(&a_, 10), 102u);
    mgr_.StopTimer(101);
    mgr_.StopTimer(102);
}

TEST_F(MessageMgrTest, PostReachesExactAndAllRegistrationsSendOnlyExactOnes) {
    mgr_.Reg(&all_, MessageMgr::kAllMessages);
    mgr_.Reg(&a_, MSG_LINK_TRADE);
    mgr_.Reg(&b_, MSG_LINK_AUTH);
    mgr_.Reg(&a_, MSG_LINK_TRADE);  // twice: called twice

    mgr_.Send(MSG_LINK_TRADE, LINK_TEXT, 0);
    EXPECT_EQ(journal_, (Strings{"a:1454", "a:1454"}));
    journal_.clear();

    mgr_.Post(MSG_LINK_TRADE, LINK_CLOSED, 10053);
    mgr_.Post(MSG_LINK_AUTH, LINK_STATE, 0);
    EXPECT_TRUE(journal_.empty());
    Run();
    EXPECT_EQ(journal_, (Strings{"all:1454", "a:1454", "a:1454", "all:1455", "b:1455"}));

    journal_.clear();
    mgr_.UnReg(&a_);  // both registrations go
    mgr_.Send(MSG_LINK_TRADE, 0, 0);
    EXPECT_TRUE(journal_.empty());
    EXPECT_EQ(mgr_.Processs(1234, 0, 0), 1);  // the all-messages registration took it
    mgr_.UnReg(&all_);
    EXPECT_EQ(mgr_.Processs(1234, 0, 0), 0);
}

// One sequence in registration order over the registrations for the message and, for posted
// messages, those for every message; a delivery meets removals and additions made meanwhile.
TEST_F(MessageMgrTest, DeliveryOrderFollowsRegistrationIdsAcrossMessages) {
    Probe c("c", journal_), d("d", journal_);
    mgr_.Reg(&a_, 7);                                               // 2
    mgr_.Reg(&all_, MessageMgr::kAllMessages);                      // 3
    mgr_.Reg(&b_, 8);                                               // 4
    mgr_.Reg(&b_, 7);                                               // 5
    const unsigned c_all = mgr_.Reg(&c, MessageMgr::kAllMessages);  // 6
    const unsigned a_again = mgr_.Reg(&a_, 7);                      // 7
    mgr_.Reg(&d, 9);                                                // 8

    const std::vector<std::pair<unsigned, Strings>> posted = {
        {7, {"a:7", "all:7", "b:7", "c:7", "a:7"}},
        {8, {"all:8", "b:8", "c:8"}},
        {9, {"all:9", "c:9", "d:9"}},
        {10, {"all:10", "c:10"}},
        {MessageMgr::kAllMessages, {"all:4294967295", "c:4294967295"}},
    };
    for (const auto& [msg, expected] : posted) {
        journal_.clear();
        mgr_.Post(msg, 0, 0);
        Run();
        EXPECT_EQ(journal_, expected) << msg;
    }
    journal_.clear();
    mgr_.Send(7, 0, 0);
    mgr_.Send(10, 0, 0);
    mgr_.Send(MessageMgr::kAllMessages, 0, 0);
    EXPECT_EQ(journal_, (Strings{"a:7", "b:7", "a:7"}));

    // b removes c's every-message registration and a's second one, both still ahead of it, and
    // adds two of d's, which wait for the next message.
    b_.on_message = [&](unsigned msg) {
        if (msg == 7) {
            mgr_.UnReg(c_all);
            mgr_.UnReg(a_again);
            mgr_.Reg(&d, 7);                         // 9
            mgr_.Reg(&d, MessageMgr::kAllMessages);  // 10
        }
    };
    journal_.clear();
    EXPECT_EQ(mgr_.Processs(7, 0, 0), 1);
    EXPECT_EQ(journal_, (Strings{"a:7", "all:7", "b:7"}));
    b_.on_message = nullptr;
    journal_.clear();
    mgr_.Processs(7, 0, 0);
    EXPECT_EQ(journal_, (Strings{"a:7", "all:7", "b:7", "d:7", "d:7"}));

    // all removes every registration of a and b: the rest of the message goes on without them.
    all_.on_message = [&](unsigned) {
        mgr_.UnReg(&a_);
        mgr_.UnReg(&b_);
    };
    journal_.clear();
    mgr_.Processs(7, 0, 0);
    mgr_.Processs(8, 0, 0);
    EXPECT_EQ(journal_, (Strings{"a:7", "all:7", "d:7", "d:7", "all:8", "d:8"}));
    all_.on_message = nullptr;
    mgr_.UnReg(&c);
    mgr_.UnReg(&d);
    mgr_.UnReg(&all_);
    EXPECT_EQ(mgr_.Processs(7, 0, 0), 0);
    EXPECT_EQ(mgr_.Processs(9, 0, 0), 0);
}

TEST_F(MessageMgrTest, ParametersArePointerSized) {
    uintptr_t got_w = 0;
    intptr_t got_l = 0;
    struct Catcher : qvEngine::MsgObserver {
        uintptr_t* w;
        intptr_t* l;
        int OnMessage(unsigned, uintptr_t wp, intptr_t lp) override {
            *w = wp;
            *l = lp;
            return 1;
        }
    } catcher;
    catcher.w = &got_w;
    catcher.l = &got_l;
    mgr_.Reg(&catcher, MSG_SERVER_TEXT);
    const char* text = "服务器消息";
    mgr_.Post(MSG_SERVER_TEXT, UINTPTR_MAX, reinterpret_cast<intptr_t>(text));
    Run();
    EXPECT_EQ(got_w, UINTPTR_MAX);
    EXPECT_EQ(reinterpret_cast<const char*>(got_l), text);
    mgr_.UnReg(&catcher);
}

TEST_F(MessageMgrTest, ObserversMayUnregisterThemselvesOrOthersDuringADelivery) {
    mgr_.Reg(&a_, 7);
    const unsigned b_id = mgr_.Reg(&b_, 7);
    Probe late("late", journal_);
    a_.on_message = [&](unsigned) {
        mgr_.UnReg(&a_);
        mgr_.UnReg(b_id);    // b is not called in this delivery any more
        mgr_.Reg(&late, 7);  // first called for the next message
        mgr_.Reg(&b_, 7);
    };
    mgr_.Send(7, 0, 0);
    EXPECT_EQ(journal_, (Strings{"a:7"}));
    mgr_.Post(7, 0, 0);
    Run();
    EXPECT_EQ(journal_, (Strings{"a:7", "late:7", "b:7"}));
    mgr_.UnReg(&late);
}

TEST_F(MessageMgrTest, AnObserverDestroyedInItsOwnHandlerIsNotCalledAgain) {
    auto doomed = std::make_unique<Probe>("doomed", journal_);
    mgr_.Reg(doomed.get(), 7);
    mgr_.Reg(&a_, 7);
    mgr_.Reg(doomed.get(), 7);
    doomed->on_message = [&](unsigned) {
        mgr_.UnReg(doomed.get());  // what its destructor does on the real manager
        doomed.reset();
    };
    mgr_.Send(7, 0, 0);
    EXPECT_EQ(journal_, (Strings{"doomed:7", "a:7"}));
}

TEST_F(MessageMgrTest, TicksWaitForPostedMessagesAndAllRegistrationsNeverSeeThem) {
    mgr_.Reg(&all_, MessageMgr::kAllMessages);
    const unsigned id = mgr_.StartTimer(&a_, 5);  // runs at 10 ms
    clock_.Advance(10ms);
    mgr_.Post(1, 0, 0);
    Run();
    Run();
    EXPECT_EQ(journal_, (Strings{"all:1", "a:tick" + std::to_string(id)}));
    mgr_.StopTimer(id);
}

TEST_F(MessageMgrTest, TimersStoppedInsideTheirOwnTickOrByTheirObserversEnd) {
    unsigned one_shot = 0;
    a_.on_timer = [&](unsigned id) { mgr_.StopTimer(id); };
    one_shot = mgr_.StartTimer(&a_, 40);
    clock_.Advance(200ms);
    Run();
    Run();
    EXPECT_EQ(journal_, (Strings{"a:tick" + std::to_string(one_shot)}));
    mgr_.StopTimer(one_shot);  // already stopped: nothing happens

    // Two timers of an observer that goes away: neither ticks again (on the singleton, whose
    // observers unregister themselves).
    MessageMgr* main = MessageMgr::Instance();
    Strings main_journal;
    auto owner = std::make_unique<Probe>("owner", main_journal);
    main->StartTimer(owner.get(), 10);
    main->StartTimer(owner.get(), 10);
    owner.reset();
    int other_ticks = 0;
    struct Counter : qvEngine::TimerObserver {
        int* n;
        void OnTimer(unsigned) override { ++*n; }
    } counter;
    counter.n = &other_ticks;
    main->StartTimer(&counter, 10);
    EXPECT_TRUE(main->Loop().RunUntil([&] { return other_ticks >= 3; }, 10000ms));
    EXPECT_TRUE(main_journal.empty());
}

TEST(MessageMgrMainTest, PostFromAnotherThreadIsDeliveredOnTheMainThreadInOrder) {
    MessageMgr* mgr = MessageMgr::Instance();
    std::vector<uintptr_t> got;
    std::thread::id delivered_on;
    struct Sink : qvEngine::MsgObserver {
        std::function<void(uintptr_t)> fn;
        int OnMessage(unsigned, uintptr_t w, intptr_t) override {
            fn(w);
            return 1;
        }
    } sink;
    sink.fn = [&](uintptr_t w) {
        got.push_back(w);
        delivered_on = std::this_thread::get_id();
    };
    mgr->Reg(&sink, MSG_SERVER_TEST);
    std::thread poster([mgr] {
        for (uintptr_t i = 0; i < 1000; ++i) {
            mgr->Post(MSG_SERVER_TEST, i, 0);
        }
    });
    EXPECT_TRUE(mgr->Loop().RunUntil([&] { return got.size() == 1000; }, 10000ms));
    poster.join();
    EXPECT_EQ(delivered_on, std::this_thread::get_id());
    for (uintptr_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i], i);
    }
}

TEST(MessageMgrMainTest, EverythingButPostIsRefusedOffTheMainThread) {
    MessageMgr* mgr = MessageMgr::Instance();
    Strings journal;
    Probe probe("p", journal);
    mgr->Reg(&probe, 42);
    SetWrongThreadFatalForTesting(false);  // the release behaviour: logged and refused
    std::thread([&] {
        EXPECT_EQ(mgr->Reg(&probe, 43), 0u);
        EXPECT_EQ(mgr->StartTimer(&probe, 10), 0u);
        mgr->UnReg(&probe);
        mgr->Send(42, 0, 0);
        mgr->Post(42, 1, 0);
    }).join();
    SetWrongThreadFatalForTesting(true);
    EXPECT_TRUE(journal.empty());  // Send was refused
    EXPECT_TRUE(mgr->Loop().RunUntil([&] { return !journal.empty(); }, 5000ms));
    EXPECT_EQ(journal, (Strings{"p:42"}));  // still registered: UnReg was refused
}

TEST(MessageMgrMainTest, ANestedModalWaitInsideAHandler) {
    MessageMgr* mgr = MessageMgr::Instance();
    Strings journal;
    Probe outer("outer", journal);
    Probe inner("inner", journal);
    bool answered = false;
    outer.on_message = [&](unsigned) {
        mgr->Post(2, 0, 0);
        EXPECT_TRUE(mgr->Loop().RunUntil([&] { return answered; }, 5000ms));
        journal.push_back("outer returns");
    };
    inner.on_message = [&](unsigned) { answered = true; };
    mgr->Reg(&outer, 1);
    mgr->Reg(&inner, 2);
    mgr->Post(1, 0, 0);
    EXPECT_TRUE(mgr->Loop().RunUntil([&] { return journal.size() == 3; }, 5000ms));
    EXPECT_EQ(journal, (Strings{"outer:1", "inner:2", "outer returns"}));
}

}  // namespace
