#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "qvEngine/ObserverInterfaces.h"

namespace {

using namespace qvEngine;

// Observes texts and, optionally, runs an action while being notified.
class TextObserver : public IBasicStrObserver {
public:
    explicit TextObserver(std::vector<std::string>* heard, std::string name)
        : heard_(heard), name_(std::move(name)) {}
    void Update(const std::string& text) override {
        heard_->push_back(name_ + ":" + text);
        last_text = text;
        if (action) {
            action();
        }
    }
    std::function<void()> action;
    std::string last_text;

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
    // Interfaces asked for in turn: each entry finds the right one every time.
    for (int percent : {40, 60}) {
        SLoadingInfo info{"loading", percent, 0};
        subject.Notify<ILoadingObserver>([&](ILoadingObserver& o) { o.Update(info); });
        Say(subject, std::to_string(percent));
    }
    EXPECT_EQ(both.percents, (std::vector<int>{40, 60}));
    EXPECT_EQ(both.texts, (std::vector<std::string>{"40", "60"}));
    EXPECT_EQ(heard, (std::vector<std::string>{"t:40", "t:60"}));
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

// Whatever observers do to the list meanwhile, every observer registered when the notification
// began and neither removed nor dead is called once, and nobody else.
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
    c.action = [&] { subject.reset(); };  // the subject dies under its own notification: it stops
    subject->addObserver(&a);
    Say(*subject, "2");
    EXPECT_EQ(heard, (std::vector<std::string>{"c:2"}));
    EXPECT_EQ(subject, nullptr);
}

// Removals and additions by observers, in a notification and in one nested inside it. Every case
// starts from observers a, b, c, d, registered in that order; `actions` says what each one does
// when it hears "1".
TEST(SubjectTest, ChangesDuringANotificationFollowTheRules) {
    struct Case {
        const char* name;
        std::function<void(ISubject&, std::map<std::string, TextObserver*>&)> change;
        std::vector<std::string> first;   // heard during the notification "1"
        std::vector<std::string> second;  // heard during the next one, "2"
    };
    const std::vector<Case> cases = {
        {"a removes c, not yet called",
         [](ISubject& s, auto& o) { o["a"]->action = [&s, &o] { s.delObserver(o["c"]); }; },
         {"a:1", "b:1", "d:1"},
         {"a:2", "b:2", "d:2"}},
        {"c removes a, already called, and itself",
         [](ISubject& s, auto& o) {
             o["c"]->action = [&s, &o] {
                 s.delObserver(o["a"]);
                 s.delObserver(o["c"]);
             };
         },
         {"a:1", "b:1", "c:1", "d:1"},
         {"b:2", "d:2"}},
        {"a adds e and removes then adds b again: both wait",
         [](ISubject& s, auto& o) {
             o["a"]->action = [&s, &o] {
                 s.addObserver(o["e"]);
                 s.delObserver(o["b"]);
                 s.addObserver(o["b"]);
             };
         },
         {"a:1", "c:1", "d:1"},
         {"a:2", "c:2", "d:2", "e:2", "b:2"}},
        {"b notifies again inside; c removes d there",
         [](ISubject& s, auto& o) {
             o["b"]->action = [&s, &o] {
                 if (o["b"]->last_text == "1") {
                     Say(s, "inner");
                 }
             };
             o["c"]->action = [&s, &o] {
                 s.delObserver(o["d"]);
                 s.delObserver(o["a"]);
             };
         },
         {"a:1", "b:1", "a:inner", "b:inner", "c:inner", "c:1"},
         {"b:2", "c:2"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<std::string> heard;
        TextObserver a(&heard, "a"), b(&heard, "b"), c(&heard, "c"), d(&heard, "d"), e(&heard, "e");
        std::map<std::string, TextObserver*> observers{
            {"a", &a}, {"b", &b}, {"c", &c}, {"d", &d}, {"e", &e}};
        ISubject subject;
        for (TextObserver* o : {&a, &b, &c, &d}) {
            subject.addObserver(o);
        }
        test.change(subject, observers);
        Say(subject, "1");
        EXPECT_EQ(heard, test.first);
        EXPECT_EQ(subject.EntryCount(), test.second.size());
        for (TextObserver* o : {&a, &b, &c, &d, &e}) {
            o->action = nullptr;
        }
        heard.clear();
        Say(subject, "2");
        EXPECT_EQ(heard, test.second);
    }
}

// The subject dies inside a nested notification: neither the inner nor the outer one goes on.
TEST(SubjectTest, DestructionInsideANestedNotificationStopsEveryLevel) {
    std::vector<std::string> heard;
    auto subject = std::make_unique<ISubject>();
    TextObserver a(&heard, "a"), b(&heard, "b"), c(&heard, "c");
    for (TextObserver* o : {&a, &b, &c}) {
        subject->addObserver(o);
    }
    a.action = [&] {
        if (a.last_text == "outer") {
            subject->delObserver(&c);  // leaves a gap that nobody closes now
            Say(*subject, "inner");
        }
    };
    b.action = [&] { subject.reset(); };
    Say(*subject, "outer");
    EXPECT_EQ(heard, (std::vector<std::string>{"a:outer", "a:inner", "b:inner"}));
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

// Forgets its down-market observers when it goes, as a download command does.
class DownCommand : public ISubject {
public:
    ~DownCommand() override {
        for (IDownMarketObserver* o : ObserversOf<IDownMarketObserver>()) {
            o->delSubject(this);
        }
    }
};

// The subjects set is not copied: a copy was added to none of them, so it must not leave them.
TEST(DownMarketObserverTest, CopiesKeepTheirOwnSubjects) {
    ISubject later, kept;
    auto command = std::make_unique<DownCommand>();
    auto original = std::make_unique<DownObserver>();
    command->addObserver(original.get());
    original->addSubject(command.get());

    auto copy = std::make_unique<DownObserver>(*original);
    auto assigned = std::make_unique<DownObserver>();
    kept.addObserver(assigned.get());
    assigned->addSubject(&kept);
    *assigned = *original;
    later.addObserver(copy.get());
    copy->addSubject(&later);
    EXPECT_EQ(command->EntryCount(), 1u);

    command.reset();   // tells the one observer it holds: the original
    copy.reset();      // leaves `later`, and only it
    assigned.reset();  // leaves `kept`, the subject it was added to
    EXPECT_EQ(later.EntryCount(), 0u);
    EXPECT_EQ(kept.EntryCount(), 0u);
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
