#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

#include "TestSupport.h"
#include "hostLib/CommandMgr.h"
#include "hostLib/ParallelCommand.h"
#include "hostLib/ParallelCommunicate.h"
#include "qvEngine/ObserverInterfaces.h"

namespace {

using namespace hostLib;
using namespace hostLib::test;
using qvEngine::RefPtr;

// A command for one user; answers end it.
class UserCmd : public ICommand {
public:
    explicit UserCmd(int user, std::vector<std::string>* events = nullptr)
        : user_(user), events_(events) {}
    ~UserCmd() override {
        if (events_) {
            events_->push_back("gone " + std::to_string(user_));
        }
    }
    int ProcessFeedback(Json::Value&) override {
        if (events_) {
            events_->push_back("answer " + std::to_string(user_));
        }
        return 2;
    }
    void BuildRequest() override {
        Json::Value body(Json::arrayValue);
        body.append(user_);
        SetRequest(StandardRequest(2012, body));
    }
    std::string GetDescription() override { return "用户" + std::to_string(user_); }
    int user() const { return user_; }

private:
    int user_;
    std::vector<std::string>* events_;
};

// Applies in its destructor what its group collected, as the capital computation does.
class FinalCmd : public UserCmd {
public:
    using UserCmd::UserCmd;
};

class LoadingRecorder : public qvEngine::ILoadingObserver {
public:
    void Update(qvEngine::SLoadingInfo& info) override { notices.push_back(info); }
    std::vector<qvEngine::SLoadingInfo> notices;
};

class ParallelTest : public ::testing::Test {
protected:
    void SetUp() override {
        mgr = std::make_unique<CommandMgr>(&clock);
        mgr->SetTimeout(1000);
    }
    void TearDown() override { CParallelCommunicate::Release(); }

    // Answers the command sent in frame i.
    void AnswerFrame(size_t i) {
        const Json::Value request = Parsed(links.sent.at(i));
        const std::string answer = Wire("[2012,\"" + request[1].asString() + "\",[10000,[]]]");
        CommandMgr::ProcessCmdFeedBack({answer.data(), static_cast<int>(answer.size())});
    }
    int UserOfFrame(size_t i) { return Parsed(links.sent.at(i))[3][0].asInt(); }

    FakeClock clock;
    FakeLinks links;
    LogCatcher log;
    std::unique_ptr<CommandMgr> mgr;
    std::vector<std::string> events;
};

TEST_F(ParallelTest, GroupFinalWaitsForEveryMemberThenTheLoadingObserverHearsTheEnd) {
    LoadingRecorder loading;
    {
        RefPtr<CParallelCommand> parallel = new CParallelCommand(1);
        parallel->PushbackCmd(new UserCmd(1, &events));
        parallel->PushbackGroupCmd(
            std::vector<ICommand*>{new UserCmd(2, &events), new UserCmd(3, &events)},
            new FinalCmd(99, &events));
        parallel->addObserver(&loading);
        parallel->BuildRequest();
        EXPECT_EQ(parallel->SendOut(), CMD_RET_SENT);
    }  // the caller lets go; the manager keeps the parallel command running
    ASSERT_EQ(links.sent.size(), 3u);
    AnswerFrame(1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "gone 99"), 0);
    AnswerFrame(0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "gone 99"), 0);
    AnswerFrame(2);
    const auto finalGone = std::find(events.begin(), events.end(), "gone 99");
    ASSERT_NE(finalGone, events.end());
    // The final command went only after the last member of its group had answered.
    EXPECT_LT(std::find(events.begin(), events.end(), "answer 3"), finalGone);
    EXPECT_LT(std::find(events.begin(), events.end(), "answer 2"), finalGone);

    ASSERT_EQ(loading.notices.size(), 3u);
    EXPECT_EQ(loading.notices[0].percent, 33);
    EXPECT_EQ(loading.notices[0].finished, 0);
    EXPECT_EQ(loading.notices[1].percent, 66);
    EXPECT_EQ(loading.notices[2].finished, 1);
    EXPECT_EQ(loading.notices[2].percent, 100);
    EXPECT_EQ(loading.notices[2].text, kParallelDoneText);
    EXPECT_EQ(mgr->PendingCount(), 0u);
}

TEST_F(ParallelTest, MembersThatTimeOutOrFailStillEndTheGroup) {
    LoadingRecorder loading;
    links.down[CMD_LINK_QUERY] = true;
    class QueryLinkCmd : public UserCmd {
    public:
        using UserCmd::UserCmd;
        void GetCmdPath(unsigned& msgType, unsigned& link) override {
            msgType = 1;
            link = CMD_LINK_QUERY;
        }
    };
    RefPtr<CParallelCommand> parallel = new CParallelCommand;
    parallel->PushbackGroupCmd(
        std::vector<ICommand*>{new UserCmd(1, &events), new QueryLinkCmd(2, &events)},
        new FinalCmd(99, &events));
    parallel->addObserver(&loading);
    parallel->BuildRequest();
    EXPECT_EQ(parallel->SendOut(), CMD_RET_DISCONNECTED);  // one member could not go
    EXPECT_EQ(parallel->EndedCount(), 1u);
    EXPECT_EQ(std::count(events.begin(), events.end(), "gone 99"), 0);
    clock.Advance(1500);  // the other never answers
    EXPECT_EQ(std::count(events.begin(), events.end(), "gone 99"), 1);
    ASSERT_FALSE(loading.notices.empty());
    EXPECT_EQ(loading.notices.back().finished, 1);
}

TEST_F(ParallelTest, EmptyParallelCommandFinishesAtOnce) {
    LoadingRecorder loading;
    RefPtr<CParallelCommand> parallel = new CParallelCommand;
    parallel->addObserver(&loading);
    EXPECT_EQ(parallel->SendOut(), CMD_RET_SENT);
    ASSERT_EQ(loading.notices.size(), 1u);
    EXPECT_EQ(loading.notices[0].finished, 1);
}

// A per-user batch in the manner of the trading module's queries.
class UserBatch : public INewCommand {
public:
    UserBatch(std::set<int> users, std::vector<std::string>& events, bool evenResults = true)
        : users_(std::move(users)), events_(events), even_(evenResults) {}
    ~UserBatch() override { events_.push_back("summary"); }

    int NextCommands(int limit, std::list<RefPtr<ICommand>>& out) override {
        limits.push_back(limit);
        while (!users_.empty() && static_cast<int>(out.size()) < limit) {
            RefPtr<ICommand> cmd = new UserCmd(*users_.begin(), &events_);
            cmd->addObserver(*this);
            out.push_back(cmd);
            users_.erase(users_.begin());
        }
        return users_.empty() ? (even_ ? 3 : 1) : (even_ ? 2 : 0);
    }
    void OnCommandTimeout(const ICommand* command) override {
        timed_out.push_back(static_cast<const UserCmd*>(command)->user());
    }

    std::vector<int> limits;
    std::vector<int> timed_out;

private:
    std::set<int> users_;
    std::vector<std::string>& events_;
    bool even_;
};

TEST_F(ParallelTest, RunnerKeepsItsLimitOfCommandsInFlight) {
    CParallelCommunicate* runner = CParallelCommunicate::Instance();
    runner->SetLimit(2);
    RefPtr<UserBatch> batch = new UserBatch({1, 2, 3, 4, 5}, events);
    EXPECT_EQ(runner->PushCommand(batch.get()), 1);
    EXPECT_EQ(runner->PushCommand(batch.get()), 0);  // already queued
    runner->BuildRequest();
    EXPECT_EQ(runner->SendOut(), CMD_RET_SENT);
    batch.reset();
    EXPECT_EQ(links.sent.size(), 2u);
    EXPECT_EQ(runner->InFlight(), 2u);
    for (size_t answered = 0; answered < 5; ++answered) {
        EXPECT_LE(runner->InFlight(), 2u);
        AnswerFrame(answered);
    }
    EXPECT_EQ(links.sent.size(), 5u);
    std::vector<int> users;
    for (size_t i = 0; i < 5; ++i) {
        users.push_back(UserOfFrame(i));
    }
    EXPECT_EQ(users, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(runner->BatchCount(), 0u);
    // Released after its last command had answered.
    const auto summary = std::find(events.begin(), events.end(), "summary");
    ASSERT_NE(summary, events.end());
    EXPECT_LT(std::find(events.begin(), events.end(), "answer 5"), summary);
}

TEST_F(ParallelTest, RunnerHoldsBackCommandsBeyondItsLimit) {
    class Greedy : public INewCommand {
    public:
        int NextCommands(int, std::list<RefPtr<ICommand>>& out) override {
            for (int u = 1; u <= 4; ++u) {
                out.push_back(new UserCmd(u));
            }
            return 3;
        }
    };
    CParallelCommunicate* runner = CParallelCommunicate::Instance();
    runner->SetLimit(1);
    runner->PushCommand(new Greedy);
    runner->SendOut();
    EXPECT_EQ(links.sent.size(), 1u);
    AnswerFrame(0);
    EXPECT_EQ(links.sent.size(), 2u);
    EXPECT_EQ(runner->InFlight(), 1u);
}

TEST_F(ParallelTest, UnansweredCommandsAreReportedToTheirBatch) {
    // Commands that time out, and commands whose link closes.
    const std::function<void()> ends[] = {
        [&] { clock.Advance(2000); },
        [&] { ReportLinkClosed(CMD_LINK_TRADE, "交易服务器"); },
    };
    for (const auto& end : ends) {
        CParallelCommunicate* runner = CParallelCommunicate::Instance();
        runner->SetLimit(4);
        links.sent.clear();
        RefPtr<UserBatch> batch = new UserBatch({7, 8}, events, false);
        runner->PushCommand(batch.get());
        runner->SendOut();
        AnswerFrame(0);
        end();
        EXPECT_EQ(batch->timed_out, std::vector<int>{8});
        EXPECT_EQ(runner->BatchCount(), 0u);
        EXPECT_EQ(runner->InFlight(), 0u);
    }
}

TEST_F(ParallelTest, CommandsThatCannotBeSentAreReportedAndTheBatchEnds) {
    links.down[CMD_LINK_TRADE] = true;
    CParallelCommunicate* runner = CParallelCommunicate::Instance();
    RefPtr<UserBatch> batch = new UserBatch({1, 2}, events);
    runner->PushCommand(batch.get());
    EXPECT_EQ(runner->SendOut(), CMD_RET_DISCONNECTED);
    EXPECT_EQ(batch->timed_out, (std::vector<int>{1, 2}));
    EXPECT_EQ(runner->BatchCount(), 0u);
}

TEST_F(ParallelTest, StoppedBatchIsWithdrawnAndReleased) {
    CParallelCommunicate* runner = CParallelCommunicate::Instance();
    runner->SetLimit(2);
    RefPtr<UserBatch> batch = new UserBatch({1, 2, 3, 4}, events);
    runner->PushCommand(batch.get());
    runner->SendOut();
    EXPECT_EQ(runner->StopCommand(reinterpret_cast<uintptr_t>(batch.get())), 1);
    EXPECT_EQ(batch->IsStopped(), 1);
    EXPECT_EQ(runner->BatchCount(), 0u);
    EXPECT_EQ(mgr->PendingCount(), 0u);
    EXPECT_EQ(links.sent.size(), 2u);  // nothing more was issued
    EXPECT_EQ(runner->StopCommand(reinterpret_cast<uintptr_t>(batch.get())), 0);
    batch.reset();
    EXPECT_EQ(events.back(), "summary");
}

TEST_F(ParallelTest, SameBatchIsRefusedWhileOneRuns) {
    class SameUser : public UserBatch {
    public:
        using UserBatch::UserBatch;
        bool IsSameAs(const INewCommand* other) override {
            return dynamic_cast<const SameUser*>(other) != nullptr;
        }
    };
    CParallelCommunicate* runner = CParallelCommunicate::Instance();
    RefPtr<SameUser> first = new SameUser({1}, events);
    RefPtr<SameUser> second = new SameUser({1}, events);
    EXPECT_EQ(runner->PushCommand(first.get()), 1);
    EXPECT_EQ(runner->PushCommand(second.get()), 0);
    EXPECT_EQ(second->IsStopped(), 1);
    EXPECT_EQ(first->IsStopped(), 0);
}

TEST_F(ParallelTest, ClearStopsEveryBatch) {
    CParallelCommunicate* runner = CParallelCommunicate::Instance();
    RefPtr<UserBatch> a = new UserBatch({1, 2}, events);
    RefPtr<UserBatch> b = new UserBatch({3}, events);
    runner->PushCommand(a.get());
    runner->PushCommand(b.get());
    runner->SendOut();
    runner->Clear();
    EXPECT_EQ(a->IsStopped() + b->IsStopped(), 2);
    EXPECT_EQ(runner->BatchCount(), 0u);
    EXPECT_EQ(runner->InFlight(), 0u);
}

}  // namespace
