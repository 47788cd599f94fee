// Loading and synchronising users' data: which queries each flag sends, in which groups and order,
// the capital entry's Loaded mark, and loads that cannot fetch everything.
#include <gtest/gtest.h>

#include <set>

#include "TraderFixture.h"
#include "hostLib/ParallelCommunicate.h"

namespace qvtrader::test {
namespace {

using qvEngine::RefPtr;

// A query that sends [code, id, header, [user]] and remembers who observes it.
class TestQuery : public hostLib::ICommand {
public:
    TestQuery(int code, int user) : code_(code), user_(user) {}
    int ProcessFeedback(Json::Value&) override { return 2; }
    void BuildRequest() override {
        Json::Value body(Json::arrayValue);
        body.append(user_);
        SetRequest(StandardRequest(code_, body));
    }
    std::string GetDescription() override { return "query " + std::to_string(code_); }

private:
    int code_;
    int user_;
};

// The capital computation: a command that observes the user's three queries.
class TestComputation : public hostLib::ICommand, public qvEngine::IFeedbackObserver {
public:
    int ProcessFeedback(Json::Value&) override { return 2; }
    void BuildRequest() override {}
    std::string GetDescription() override { return "computation"; }
    void Update(FeedbackParam*) override {}
    using qvEngine::IFeedbackObserver::Update;
};

class TestBatch : public hostLib::INewCommand {
public:
    TestBatch(std::vector<std::string>* log, std::string name) : log_(log), name_(name) {}
    int NextCommands(int, std::list<RefPtr<hostLib::ICommand>>&) override {
        log_->push_back(name_);
        return 1;
    }

private:
    std::vector<std::string>* log_;
    std::string name_;
};

class LoadCommands : public TraderCommands {
public:
    LoadCommands(std::set<int> missing, std::vector<std::string>* log)
        : missing_(std::move(missing)), log_(log) {}
    RefPtr<hostLib::ICommand> NewUserQuery(int code, int user) override {
        if (missing_.count(code)) {
            return nullptr;
        }
        RefPtr<hostLib::ICommand> query = new TestQuery(code, user);
        queries.push_back(query);
        return query;
    }
    RefPtr<hostLib::ICommand> NewCapitalComputation(int) override {
        computation = new TestComputation;
        return computation;
    }
    RefPtr<hostLib::INewCommand> NewCapitalRecomputation(int user, unsigned phase) override {
        return new TestBatch(log_,
                             "recompute " + std::to_string(user) + " " + std::to_string(phase));
    }
    RefPtr<hostLib::INewCommand> NewCapitalBatch(const std::set<int>& users, int mode) override {
        return new TestBatch(
            log_, "capital " + std::to_string(*users.begin()) + " " + std::to_string(mode));
    }

    std::vector<RefPtr<hostLib::ICommand>> queries;
    RefPtr<TestComputation> computation;

private:
    std::set<int> missing_;
    std::vector<std::string>* log_;
};

class LoadTest : public TraderFixture {
protected:
    LoadCommands* Use(std::set<int> missing = {}) {
        auto commands = std::make_unique<LoadCommands>(std::move(missing), &batches_);
        LoadCommands* raw = commands.get();
        node_->SetCommands(std::move(commands));
        return raw;
    }
    // The codes and users sent, in order.
    std::vector<std::pair<int, int>> SentQueries() const {
        std::vector<std::pair<int, int>> out;
        for (const SSent& s : Sent()) {
            out.emplace_back(s.Request[0].asInt(), s.Request[3][0].asInt());
        }
        return out;
    }

    std::vector<std::string> batches_;
};

TEST_F(LoadTest, EveryFlagOfEveryUserSendsItsQueriesInGroupOrder) {
    LoadCommands* commands = Use();
    node_->GetCapitalMap()[4].Loaded = 1;
    const std::set<SUserSyncParam> params = {{4, USER_DATA_ALL, 0}, {2, USER_DATA_CALC_CAPITAL, 0}};
    EXPECT_EQ(node_->LoadUsersData(params, nullptr), CMD_RET_SENT);
    EXPECT_EQ(SentQueries(),
              (std::vector<std::pair<int, int>>{{2195, 2},
                                                {2013, 2},
                                                {2012, 2},  // user 2: capital data only
                                                {2029, 4},
                                                {2020, 4},
                                                {2201, 4},
                                                {2069, 4},
                                                {2195, 4},
                                                {2013, 4},
                                                {2012, 4}}));
    EXPECT_EQ(node_->GetCapitalMap()[4].Loaded, 0);
    EXPECT_EQ(node_->GetCapitalMap().count(2), 0u);  // no entry is made for a load

    // The currency-rate answer goes to the node; the capital queries to the computation.
    for (const RefPtr<hostLib::ICommand>& query : commands->queries) {
        const int code = query->GetCmdCode();
        EXPECT_EQ(query->hasObserver(node_.get()) != 0, code == 2201) << code;
        const bool capital = code == 2195 || code == 2013 || code == 2012;
        EXPECT_EQ(query->ObserversOf<TestComputation>().size(), capital ? 1u : 0u) << code;
    }
}

TEST_F(LoadTest, LoadUserDataLoadsOneUser) {
    Use();
    const SUserSyncParam param{9, USER_DATA_COMMISSION | USER_DATA_SETTLEMENT_LIST, 0};
    EXPECT_EQ(node_->LoadUserData(&param, nullptr), CMD_RET_SENT);
    EXPECT_EQ(SentQueries(), (std::vector<std::pair<int, int>>{{2020, 9}, {2069, 9}}));
}

TEST_F(LoadTest, ALoadThatCannotFetchEverythingSendsNothing) {
    for (int missing : {2201, 2013}) {
        SCOPED_TRACE(missing);
        sent_.clear();
        Use({missing});
        node_->GetCapitalMap()[4].Loaded = 1;
        const SUserSyncParam param{4, USER_DATA_ALL, 0};
        EXPECT_EQ(node_->LoadUserData(&param, nullptr), CMD_RET_DISCONNECTED);
        EXPECT_TRUE(Sent().empty());
        EXPECT_EQ(node_->GetCapitalMap()[4].Loaded, 1);
    }
    // The module's own commands can fetch everything: the load is not refused before sending.
    node_->SetCommands(std::make_unique<TraderCommands>());
    const SUserSyncParam param{4, USER_DATA_ALL, 0};
    node_->LoadUserData(&param, nullptr);
    EXPECT_FALSE(Sent().empty());
}

TEST_F(LoadTest, SyncRunsTheFirstMatchingRule) {
    Use();
    struct SCase {
        unsigned Flags;
        int Mode;
        const char* Batch;  // the batch run, "" none
    };
    const SCase cases[] = {
        {USER_DATA_CALC_CAPITAL, 0, "recompute 3 0"},
        {USER_DATA_CALC_CAPITAL, 1, "recompute 3 23"},  // 0x17: the rate queries are skipped
        {USER_DATA_CALC_CAPITAL | USER_DATA_CAPITAL, 1, "recompute 3 23"},
        {USER_DATA_CAPITAL, 1, "capital 3 0"},
        {0, 0, ""},
        {USER_DATA_CLEAR_QUEUE, 0, ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Flags);
        batches_.clear();
        node_->GetCapitalMap().clear();
        const SUserSyncParam param{3, c.Flags, c.Mode};
        EXPECT_EQ(node_->SyncUserData(&param, nullptr), CMD_RET_SENT);
        EXPECT_EQ(batches_,
                  c.Batch[0] ? std::vector<std::string>{c.Batch} : std::vector<std::string>{});
        // Only the recomputation marks the user's capital as loading (and makes the entry).
        const bool recompute = (c.Flags & USER_DATA_CALC_CAPITAL) != 0;
        EXPECT_EQ(node_->GetCapitalMap().count(3), recompute ? 1u : 0u);
        if (recompute) {
            EXPECT_EQ(node_->GetCapitalMap()[3].Loaded, 0);
        }
    }
}

TEST_F(LoadTest, ClearingTheQueueStopsTheRunnersBatches) {
    // A batch whose one query waits for its answer.
    class Waiting : public hostLib::INewCommand {
    public:
        int NextCommands(int, std::list<RefPtr<hostLib::ICommand>>& out) override {
            out.push_back(new TestQuery(2012, 1));
            return 1;
        }
    };
    hostLib::CParallelCommunicate* runner = hostLib::CParallelCommunicate::Instance();
    runner->PushCommand(RefPtr<Waiting>(new Waiting).get());
    runner->BuildRequest();
    ASSERT_EQ(runner->SendOut(), CMD_RET_SENT);
    ASSERT_EQ(runner->BatchCount(), 1u);

    const SUserSyncParam param{1, USER_DATA_CLEAR_QUEUE, 0};
    EXPECT_EQ(node_->SyncUserData(&param, nullptr), CMD_RET_SENT);
    EXPECT_EQ(runner->BatchCount(), 0u);
}

}  // namespace
}  // namespace qvtrader::test
