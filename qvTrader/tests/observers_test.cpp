// Trade-sync, return and order-log observers: what each subscription receives, partial removal,
// and observers that change the lists or go away while being notified.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "TraderFixture.h"

namespace qvtrader::test {
namespace {

using Calls = std::vector<std::pair<unsigned long, int>>;

// Runs an action inside its sync notification.
class ActingObserver : public qvEngine::ITradeSyncObserver {
public:
    void Update(unsigned long kinds, int user) override {
        got.emplace_back(kinds, user);
        if (act) {
            std::function<void()> once = std::move(act);
            act = nullptr;
            once();
        }
    }
    Calls got;
    std::function<void()> act;
};

class ReturnAndLogObserver : public qvEngine::ITradeRtnObserver,
                             public qvEngine::IOrderLogObserver {
public:
    void Update(RtnSubmit* rtn) override { returns.push_back(rtn); }
    void Update(qvEngine::SOrderLog& log) override { lines.push_back(log.text); }
    void Update(unsigned long kinds, int user) override { sync.emplace_back(kinds, user); }
    using qvEngine::ITradeRtnObserver::Update;
    std::vector<RtnSubmit*> returns;
    std::vector<std::string> lines;
    Calls sync;
};

using ObserversTest = TraderFixture;

TEST_F(ObserversTest, EveryObserverHearsEveryKindAndLeavesWithItsLastBit) {
    SyncRecorder capital;
    SyncRecorder both;
    node_->AddTradeSyncObserver(&capital, TRADE_SYNC_CAPITAL);
    node_->AddTradeSyncObserver(&both, TRADE_SYNC_CAPITAL);
    node_->AddTradeSyncObserver(&both, TRADE_SYNC_SUBMIT);
    node_->NotifyTradeSync(5, TRADE_SYNC_SUBMIT);
    EXPECT_EQ(capital.got, (Calls{{TRADE_SYNC_SUBMIT, 5}}));  // not only the bits it asked for
    EXPECT_EQ(both.got, (Calls{{TRADE_SYNC_SUBMIT, 5}}));     // once, though added twice

    node_->RemoveTradeSyncObserver(&both, TRADE_SYNC_CAPITAL);  // part of its bits: still in
    EXPECT_EQ(node_->Observers().SyncBits(&both), unsigned{TRADE_SYNC_SUBMIT});
    node_->NotifyTradeSync(6, TRADE_SYNC_POSITION);
    EXPECT_EQ(both.got.size(), 2u);
    node_->RemoveTradeSyncObserver(&both, TRADE_SYNC_SUBMIT);  // the last bit: out
    node_->RemoveTradeSyncObserver(&capital, ~0u);
    node_->NotifyTradeSync(7, TRADE_SYNC_POSITION);
    EXPECT_EQ(both.got.size(), 2u);
    EXPECT_EQ(capital.got.size(), 2u);
}

TEST_F(ObserversTest, ReturnAndOrderLogSubscriptionsAreApartFromTheSyncOnes) {
    ReturnAndLogObserver observer;
    qvEngine::SOrderLog line{5, 1, "报单回报"};
    EXPECT_FALSE(node_->NotifyOrderLog(line));  // nobody listens: the caller logs it itself

    node_->AddTradeSyncObserver(&observer, TRADE_SYNC_RTN | TRADE_SYNC_ORDER_LOG);
    auto* rtn = reinterpret_cast<RtnSubmit*>(&line);  // passed through, never read
    node_->NotifyTradeRtn(rtn);
    EXPECT_TRUE(node_->NotifyOrderLog(line));
    node_->NotifyTradeSync(5, TRADE_SYNC_SUBMIT);
    EXPECT_EQ(observer.returns, std::vector<RtnSubmit*>{rtn});
    EXPECT_EQ(observer.lines, std::vector<std::string>{"报单回报"});
    EXPECT_TRUE(observer.sync.empty());  // registered for returns only

    node_->RemoveTradeSyncObserver(&observer, TRADE_SYNC_RTN);
    node_->NotifyTradeRtn(rtn);
    EXPECT_EQ(observer.returns.size(), 1u);
    EXPECT_TRUE(node_->NotifyOrderLog(line));  // still an order-log observer
    node_->RemoveTradeSyncObserver(&observer, TRADE_SYNC_ORDER_LOG);
    EXPECT_FALSE(node_->NotifyOrderLog(line));
    EXPECT_EQ(observer.lines.size(), 2u);

    // A sync observer that is not a return observer is not added to the return list.
    SyncRecorder plain;
    node_->AddTradeSyncObserver(&plain, TRADE_SYNC_RTN);
    node_->NotifyTradeSync(5, TRADE_SYNC_SUBMIT);
    EXPECT_TRUE(plain.got.empty());
}

TEST_F(ObserversTest, ObserversMayChangeTheListWhileBeingNotified) {
    ActingObserver first;
    ActingObserver second;
    ActingObserver added;
    node_->AddTradeSyncObserver(&first, TRADE_SYNC_SUBMIT);
    node_->AddTradeSyncObserver(&second, TRADE_SYNC_SUBMIT);

    // The first removes itself and the second, and adds a third: the second is not called any
    // more, the third only from the next notification on.
    first.act = [&] {
        node_->RemoveTradeSyncObserver(&first, ~0u);
        node_->RemoveTradeSyncObserver(&second, ~0u);
        node_->AddTradeSyncObserver(&added, TRADE_SYNC_CAPITAL);
    };
    node_->NotifyTradeSync(1, TRADE_SYNC_SUBMIT);
    EXPECT_EQ(first.got.size(), 1u);
    EXPECT_TRUE(second.got.empty());
    EXPECT_TRUE(added.got.empty());
    node_->NotifyTradeSync(2, TRADE_SYNC_SUBMIT);
    EXPECT_EQ(first.got.size(), 1u);
    EXPECT_EQ(added.got, (Calls{{TRADE_SYNC_SUBMIT, 2}}));
    node_->RemoveTradeSyncObserver(&added, ~0u);

    // One that destroys another mid-walk (without removing it) does not lead to a call of the
    // dead object; nor does one forgotten before it died.
    auto victim = std::make_unique<ActingObserver>();
    ActingObserver killer;
    node_->AddTradeSyncObserver(&killer, TRADE_SYNC_SUBMIT);
    node_->AddTradeSyncObserver(victim.get(), TRADE_SYNC_SUBMIT);
    killer.act = [&] { victim.reset(); };
    node_->NotifyTradeSync(3, TRADE_SYNC_SUBMIT);
    node_->NotifyTradeSync(4, TRADE_SYNC_SUBMIT);
    EXPECT_EQ(killer.got.size(), 2u);
    node_->RemoveTradeSyncObserver(&killer, ~0u);
}

}  // namespace
}  // namespace qvtrader::test
