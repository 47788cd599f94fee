#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TradeKit/records/IListener.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/qvCore.h"
#include "qvEngine/trade/TraderTypes.h"
#include "qvTraderImpl.h"

namespace {

using tradeKit::IListener;

// Each probe writes its name into the log when it is deleted, followed by "!" when the trader
// node still had it registered then.
using DeletionLog = std::vector<std::string>;

class Probe : public virtual qvEngine::IObserver {
public:
    Probe(std::string name, DeletionLog& log) : name_(std::move(name)), log_(log) {}
    ~Probe() override {
        log_.push_back(name_ + (registered_at_end_ ? "!" : ""));
        delete takes_along_;
    }

    // Deleted together with this probe.
    Probe* takes_along_ = nullptr;

protected:
    bool registered_at_end_ = false;

private:
    std::string name_;
    DeletionLog& log_;
};

// An observer of order returns and trade-sync notices, registered at the trader node.
class SyncProbe : public Probe, public qvEngine::ITradeRtnObserver {
public:
    SyncProbe(std::string name, DeletionLog& log, qvTraderImpl& trader)
        : Probe(std::move(name), log), trader_(trader) {
        trader_.AddTradeSyncObserver(this,
                                     TRADE_SYNC_POSITION | TRADE_SYNC_SUBMIT | TRADE_SYNC_RTN);
    }
    ~SyncProbe() override { registered_at_end_ = IsRegistered(); }

    bool IsRegistered() const {
        auto* self = const_cast<SyncProbe*>(this);
        return trader_.Observers().SyncBits(self) != 0 || trader_.Observers().HasRtn(self);
    }
    void Update(RtnSubmit*) override {}
    using qvEngine::ITradeRtnObserver::Update;

private:
    qvTraderImpl& trader_;
};

// An observer the trader node never sees.
class PlainProbe : public Probe, public qvEngine::IBasicStrObserver {
public:
    using Probe::Probe;
    void Update(const std::string&) override {}
    using qvEngine::IBasicStrObserver::Update;
};

struct World {
    qvCore core;
    qvTraderImpl trader;
    DeletionLog log;
    std::unique_ptr<IListener> first = std::make_unique<IListener>();
    std::unique_ptr<IListener> second;

    World() { core.AddNode(NODE_TRADER, &trader); }
    ~World() { core.RemoveNode(&trader); }

    SyncProbe* Sync(const char* name) {
        auto* probe = new SyncProbe(name, log, trader);
        EXPECT_TRUE(probe->IsRegistered());
        return probe;
    }
    PlainProbe* Plain(const char* name) { return new PlainProbe(name, log); }
};

struct LifeCase {
    const char* name;
    std::function<void(World&)> run;
    DeletionLog deleted;  // in order
};

TEST(ListenerLifeTest, TheListenerDeletesTheObserversStillAliveOnce) {
    const LifeCase cases[] = {
        {"a listener deletes its observers in order, detached first",
         [](World& w) {
             w.first->addObserver(w.Sync("a"));
             w.first->addObserver(w.Plain("b"));
             w.first->addObserver(w.Sync("c"));
             EXPECT_TRUE(w.log.empty());
             w.first.reset();
         },
         {"a", "b", "c"}},
        {"an observer gone before the listener is skipped",
         [](World& w) {
             SyncProbe* a = w.Sync("a");
             w.first->addObserver(a);
             w.first->addObserver(w.Sync("b"));
             w.trader.RemoveTradeSyncObserver(a, static_cast<unsigned>(-1));
             delete a;
             w.first.reset();
         },
         {"a", "b"}},
        {"an observer added twice is deleted once",
         [](World& w) {
             SyncProbe* a = w.Sync("a");
             w.first->addObserver(a);
             w.first->addObserver(nullptr);
             w.first->addObserver(a);
             w.first.reset();
         },
         {"a"}},
        {"an observer deleted along with an earlier one is skipped",
         [](World& w) {
             SyncProbe* a = w.Sync("a");
             PlainProbe* b = w.Plain("b");
             a->takes_along_ = b;
             w.first->addObserver(a);
             w.first->addObserver(b);
             w.first->addObserver(w.Plain("c"));
             w.first.reset();
         },
         {"a", "b", "c"}},
        {"a copy destroyed first deletes the shared observers",
         [](World& w) {
             w.first->addObserver(w.Sync("a"));
             w.second = std::make_unique<IListener>(*w.first);
             w.second->addObserver(w.Plain("b"));
             w.second.reset();
             w.first.reset();
         },
         {"a", "b"}},
        {"the original destroyed first leaves the copy nothing to delete",
         [](World& w) {
             w.first->addObserver(w.Sync("a"));
             w.second = std::make_unique<IListener>(*w.first);
             w.first.reset();
             w.log.push_back("|");
             w.second.reset();
         },
         {"a", "|"}},
        {"assignment releases what the listener held, then shares the other's",
         [](World& w) {
             w.first->addObserver(w.Sync("a"));
             w.second = std::make_unique<IListener>();
             w.second->addObserver(w.Sync("b"));
             *w.second = *w.first;
             w.log.push_back("|");
             w.first.reset();
             w.log.push_back("|");
             w.second.reset();
         },
         {"b", "|", "a", "|"}},
        {"self-assignment keeps the observers",
         [](World& w) {
             w.first->addObserver(w.Sync("a"));
             IListener& same = *w.first;
             *w.first = same;
             w.log.push_back("|");
             w.first.reset();
         },
         {"|", "a"}},
    };
    for (const LifeCase& c : cases) {
        World world;
        c.run(world);
        world.second.reset();
        EXPECT_EQ(world.log, c.deleted) << c.name;
    }
}

TEST(ListenerLifeTest, WithoutATraderNodeTheObserversAreStillDeleted) {
    DeletionLog log;
    qvTraderImpl unregistered;
    {
        IListener listener;
        listener.addObserver(new PlainProbe("a", log));
        listener.addObserver(new SyncProbe("b", log, unregistered));
    }
    // b was never detached: no trader node to detach it from.
    EXPECT_EQ(log, (DeletionLog{"a", "b!"}));
}

}  // namespace
