#include <gtest/gtest.h>

#include <memory>

#include "qvEngine/ObserverInterfaces.h"

namespace {

using namespace qvEngine;

// Observes texts and, optionally, runs an action while being notified.
class TextObserver : public IBasicStrObserver {
public:
    explicit TextObserver(std::vector<std::string>* heard, std::string name) : heard_(heard), name_(std::move(name)) {}
    void Update(const std::string& text) override {
        heard_->push_back(name_ + ":" + text);
        if (action) {
            action();
        }
    }
    std::function<void()> action;

private:
    std::vector<std::string>* heard_;
    std::string name_;
};

// Implements two interfaces: one object, one bridge.
class TwoKinds : public IBasicStrObserver, public ILoadingObserver {
public:
    void Update(const std::string& text) override { texts.push_back(text); }
    void Update(SLoadingInfo& info) override { percents.push_back(info.percent); }
    std::vector<std::string> texts;
    std::vector<int> percents;
};

void Say(const ISubject& subject, const std::string& text) {
    subject.Notify<IBasicStrObserver>([&](IBasicStrObserver& o) { o.Update(text); });
}

TEST(SubjectTest, AddDeleteAndHasFollowTheRules) {
    std::vector<std::string> heard;
    TextObserver a(&heard, "a"), b(&heard, "b");
    ISubject subject;
    subject.addObserver(&a);
    subject.addObserver(&b);
    subject.addObserver(&a);  // once only
    subject.addObserver(nullptr);
    EXPECT_EQ(subject.EntryCount(), 2u);
    EXPECT_EQ(subject.delObserver(nullptr), 1);
    TextObserver never(&heard, "n");
    EXPECT_EQ(subject.delObserver(&never), 0);
    EXPECT_EQ(subject.hasObserver(&b), 1);

    Say(subject, "x");
    EXPECT_EQ(heard, (std::vector<std::string>{"a:x", "b:x"}));
    EXPECT_EQ(subject.delObserver(&a), 1);
    EXPECT_EQ(subject.hasObserver(&a), 0);
    heard.clear();
    Say(subject, "y");
    EXPECT_EQ(heard, (std::vector<std::string>{"b:y"}));
}

TEST(SubjectTest, DestroyedObserverIsSkippedAndNotFound) {
    std::vector<std::string> heard;
    ISubject subject;
    auto a = std::make_unique<TextObserver>(&heard, "a");
    TextObserver b(&heard, "b");
    subject.addObserver(a.get());
    subject.addObserver(&b);
    a.reset();
    EXPECT_EQ(subject.ObserversOf<IObserver>(), std::vector<IObserver*>{&b});
    Say(subject, "x");
    EXPECT_EQ(heard, (std::vector<std::string>{"b:x"}));
    EXPECT_EQ(subject.EntryCount(), 2u);  // the dead entry stays until the subject goes
}

TEST(SubjectTest, NotifyOnlyReachesTheWantedInterface) {
    TwoKinds both;
    std::vector<std::string> heard;
    TextObserver text_only(&heard, "t");
    ISubject subject;
    subject.addObserver(&both);
    subject.addObserver(&text_only);
    SLoadingInfo info{"loading", 40, 0};
    subject.Notify<ILoadingObserver>([&](ILoadingObserver& o) { o.Update(info); });
    Say(subject, "x");
    EXPECT_EQ(both.percents, std::vector<int>{40});
    EXPECT_EQ(both.texts, std::vector<std::string>{"x"});
    EXPECT_EQ(heard, std::vector<std::string>{"t:x"});
}

TEST(SubjectTest, CopiesShareObserversAndSkipDeadEntries) {
    std::vector<std::string> heard;
    TextObserver a(&heard, "a");
    ISubject first;
    first.addObserver(&a);
    {
        ISubject copy(first);
        Say(copy, "c");
    }
    Say(first, "f");
    EXPECT_EQ(heard, (std::vector<std::string>{"a:c", "a:f"}));

    ISubject with_dead;
    auto gone = std::make_unique<TextObserver>(&heard, "g");
    with_dead.addObserver(gone.get());
    with_dead.addObserver(&a);
    gone.reset();
    ISubject target;
    target.addObserver(with_dead);
    EXPECT_EQ(target.EntryCount(), 1u);
    EXPECT_EQ(target.hasObserver(&a), 1);

    ISubject assigned;
    assigned = with_dead;
    EXPECT_EQ(assigned.EntryCount(), 2u);
}

// A notification walks a snapshot: whatever observers do to the list meanwhile, every observer
// registered when it began and still alive is called once, and nobody else.
TEST(SubjectTest, NotificationSurvivesChangesDuringUpdate) {
    std::vector<std::string> heard;
    auto subject = std::make_unique<ISubject>();
    TextObserver a(&heard, "a"), c(&heard, "c"), late(&heard, "late");
    auto b = std::make_unique<TextObserver>(&heard, "b");
    subject->addObserver(&a);
    subject->addObserver(b.get());
    subject->addObserver(&c);

    // a removes itself and destroys b; c adds a newcomer.
    a.action = [&] {
        subject->delObserver(&a);
        b.reset();
    };
    c.action = [&] { subject->addObserver(&late); };
    Say(*subject, "1");
    EXPECT_EQ(heard, (std::vector<std::string>{"a:1", "c:1"}));

    heard.clear();
    a.action = nullptr;
    c.action = [&] { subject.reset(); };  // the subject dies under its own notification
    subject->addObserver(&a);
    Say(*subject, "2");
    EXPECT_EQ(heard, (std::vector<std::string>{"c:2", "late:2", "a:2"}));
    EXPECT_EQ(subject, nullptr);
}

class DownObserver : public IDownMarketObserver {
public:
    void Update(SBasicFeedback&) override {}
};

TEST(DownMarketObserverTest, DestructionLeavesEverySubject) {
    ISubject s1, s2;
    auto o = std::make_unique<DownObserver>();
    s1.addObserver(o.get());
    s2.addObserver(o.get());
    o->addSubject(&s1);
    o->addSubject(&s2);
    o->addSubject(nullptr);
    o->addSubject(&s1);
    o.reset();
    EXPECT_EQ(s1.EntryCount(), 0u);
    EXPECT_EQ(s2.EntryCount(), 0u);

    ISubject s3;
    auto p = std::make_unique<DownObserver>();
    s3.addObserver(p.get());
    p->addSubject(&s3);
    p->delSubject(&s3);
    p.reset();
    EXPECT_EQ(s3.EntryCount(), 1u);  // forgotten subject keeps a dead entry
}

TEST(ObserverTest, CommandIdAndKdataKeyAreCopied) {
    TwoKinds a;
    a.SetCommandid("42");
    a.SetCommandid(a.GetCommandid());
    TwoKinds b(a);
    EXPECT_EQ(b.GetCommandid(), "42");
    EXPECT_NE(b.bridge(), a.bridge());

    struct Kdata : IKdataNotifyObserver {
        void Update(std::vector<RefPtr<SKLineData>>&, SKLineResult&) override {}
    } k;
    k.Flags = 7;
    k.Kind = 505;
    k.Code = "rb2405";
    Kdata copy(k);
    EXPECT_EQ(copy.Flags, 7);
    EXPECT_EQ(copy.Kind, 505);
    EXPECT_EQ(copy.Code, "rb2405");
}

}  // namespace
