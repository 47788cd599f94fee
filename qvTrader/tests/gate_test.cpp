// The submit gate: the behaviour-control check, the stop recorder, the command, and what a sent or
// unsent operation leaves in the order store.
#include <gtest/gtest.h>

#include "TraderFixture.h"
#include "commands/SubmitOperateCmd.h"

namespace qvtrader::test {
namespace {

using qvEngine::RefPtr;
using qvEngine::SSubmitInfo;

// What the callbacks and the command saw, in order.
std::vector<std::string> g_events;
SSubmitInfo* g_notified = nullptr;
bool g_pass = true;

bool Check(SSubmitInfo*) {
    g_events.push_back("check");
    return g_pass;
}

void Notify(SSubmitInfo* info) {
    g_events.push_back("notify");
    g_notified = info;
}

// An operation command with a request of its own; sending it can be told to fail without the
// manager hearing of it, as a link that fails later would.
class TestSubmitCmd : public hostLib::ICommand {
public:
    explicit TestSubmitCmd(bool failSilently) : fail_silently_(failSilently) {}
    int ProcessFeedback(Json::Value&) override { return 2; }
    void BuildRequest() override {
        g_events.push_back("build");
        SetRequest(StandardRequest(2001, Json::Value(Json::objectValue)));
    }
    std::string GetDescription() override { return "test operation"; }
    ECMDRetCode SendOut() override {
        return fail_silently_ ? CMD_RET_DISCONNECTED : ICommand::SendOut();
    }

private:
    bool fail_silently_;
};

class TestCommands : public TraderCommands {
public:
    explicit TestCommands(bool failSilently) : fail_silently_(failSilently) {}
    RefPtr<hostLib::ICommand> NewSubmit(SSubmitInfo*) override {
        return new TestSubmitCmd(fail_silently_);
    }

private:
    bool fail_silently_;
};

class GateTest : public TraderFixture {
protected:
    void SetUp() override {
        TraderFixture::SetUp();
        g_events.clear();
        g_notified = nullptr;
        g_pass = true;
        UseCommands(false);
        const SSubmitCallbacks callbacks{&Check, &Notify};
        node_->SetSubmitCallbacks(&callbacks);
        node_->AddTradeSyncObserver(&sync_, TRADE_SYNC_SUBMIT);
    }
    void TearDown() override {
        node_->RemoveTradeSyncObserver(&sync_, ~0u);
        TraderFixture::TearDown();
    }
    void UseCommands(bool failSilently) {
        node_->SetCommands(std::make_unique<TestCommands>(failSilently));
    }
    static RefPtr<SSubmitInfo> Order(int offsetFlag, int kind) {
        RefPtr<SSubmitInfo> info = new SSubmitInfo;
        info->Initiator = 7;
        info->Pos = qvEngine::SPos("rb2410", qvEngine::TD_BUY);
        info->OffsetFlag = offsetFlag;
        info->Kind = kind;
        info->VolTotalOriginal = 3;
        info->Price = 3500;
        return info;
    }

    SyncRecorder sync_;
};

TEST_F(GateTest, ARefusedCheckSendsNothingAndReturns3) {
    g_pass = false;
    RefPtr<SSubmitInfo> info = Order(qvEngine::OP_OPEN, qvEngine::SK_ORDER);
    EXPECT_EQ(node_->SubmitOperate(info.get(), nullptr), CMD_RET_REFUSED);
    EXPECT_EQ(g_events, std::vector<std::string>{"check"});  // no notice, nothing built
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(manager_->PendingCount(), 0u);
    EXPECT_TRUE(info->RequestId.empty());
    EXPECT_EQ(node_->GetSubmitInfos(7).GetCount(), 0);
    EXPECT_TRUE(sync_.got.empty());
}

TEST_F(GateTest, APassedCheckTellsTheStopRecorderBeforeTheCommandIsBuilt) {
    RefPtr<SSubmitInfo> info = Order(qvEngine::OP_OPEN, qvEngine::SK_ORDER);
    EXPECT_EQ(node_->SubmitOperate(info.get(), nullptr), CMD_RET_SENT);
    EXPECT_EQ(g_events, (std::vector<std::string>{"check", "notify", "build"}));
    EXPECT_EQ(g_notified, info.get());

    // Without callbacks the operation goes straight to the command.
    g_events.clear();
    node_->SetSubmitCallbacks(nullptr);
    EXPECT_EQ(node_->SubmitOperate(Order(qvEngine::OP_OPEN, qvEngine::SK_ORDER).get(), nullptr),
              CMD_RET_SENT);
    EXPECT_EQ(g_events, std::vector<std::string>{"build"});
}

TEST_F(GateTest, ASentOperationIsStoredAsSubmittedUnlessItIsNoOrder) {
    struct SCase {
        const char* Name;
        int OffsetFlag;
        int Kind;
        bool Stored;
    };
    const SCase cases[] = {
        {"open", qvEngine::OP_OPEN, qvEngine::SK_ORDER, true},
        {"close", qvEngine::OP_CLOSE, qvEngine::SK_ORDER, true},
        {"clear", qvEngine::OP_CLEAR, qvEngine::SK_ACTION, true},
        {"cancellation", qvEngine::OP_CANCEL, qvEngine::SK_ORDER, false},
        {"edit of the legs", qvEngine::OP_OPEN, qvEngine::SK_STRATEGY, false},
        {"conditional order", qvEngine::OP_OPEN, qvEngine::SK_CONDITION, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        sent_.clear();
        sync_.got.clear();
        node_->GetSubmitInfos(7).Clear();
        RefPtr<SSubmitInfo> info = Order(c.OffsetFlag, c.Kind);
        ASSERT_EQ(node_->SubmitOperate(info.get(), nullptr), CMD_RET_SENT);
        ASSERT_EQ(Sent().size(), 1u);
        EXPECT_EQ(info->RequestId, Sent()[0].Request[1].asString());
        EXPECT_EQ(sync_.got, (std::vector<std::pair<unsigned long, int>>{{TRADE_SYNC_SUBMIT, 7}}));

        SSubmitInfo* stored = node_->FindSubmitInfo(7, info->RequestId);
        ASSERT_EQ(stored != nullptr, c.Stored);
        EXPECT_EQ(node_->GetSubmitInfos(7).GetCount(), c.Stored ? 1 : 0);
        if (stored != nullptr) {
            EXPECT_NE(stored, info.get());  // a copy: later changes of the caller's record stay out
            EXPECT_EQ(stored->OrderStatus, qvEngine::OS_SUBMITTED);
            EXPECT_EQ(stored->VolRemain, 3);
            EXPECT_EQ(stored->Price, 3500);
            EXPECT_EQ(info->OrderStatus, qvEngine::OS_INVALID);
        }
    }
}

TEST_F(GateTest, AnOperationThatCouldNotBeSentIsWithdrawnAndLeavesNothing) {
    struct SCase {
        const char* Name;
        bool FailSilently;  // the manager still holds the command after the failed send
    };
    for (const SCase c : {SCase{"link refused", false}, SCase{"send failed later", true}}) {
        SCOPED_TRACE(c.Name);
        send_result_ = c.FailSilently ? 1 : -110;
        UseCommands(c.FailSilently);
        RefPtr<SSubmitInfo> info = Order(qvEngine::OP_OPEN, qvEngine::SK_ORDER);
        EXPECT_EQ(node_->SubmitOperate(info.get(), nullptr), CMD_RET_DISCONNECTED);
        EXPECT_FALSE(info->RequestId.empty());  // the caller's record still names the command
        EXPECT_EQ(manager_->PendingCount(), 0u);
        EXPECT_EQ(node_->GetSubmitInfos(7).GetCount(), 0);
        EXPECT_TRUE(sync_.got.empty());
    }
}

TEST_F(GateTest, AnOperationThatMakesNoRequestIsNotSentAndLeavesNothing) {
    node_->SetCommands(std::make_unique<TraderCommands>());
    struct SCase {
        const char* Name;
        int OffsetFlag;
        const char* EntryOrderRef;
    };
    const SCase cases[] = {
        {"an operation without a command", qvEngine::OP_CLOSE_ALL, ""},
        {"a cancellation of an id that is no number", qvEngine::OP_CANCEL, "12ab"},
        {"a close order referring to an id beyond 64 bits", qvEngine::OP_CLOSE,
         "99999999999999999999"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        RefPtr<SSubmitInfo> info = Order(c.OffsetFlag, qvEngine::SK_ORDER);
        info->EntryOrderRef = c.EntryOrderRef;
        EXPECT_EQ(node_->SubmitOperate(info.get(), nullptr), CMD_RET_DISCONNECTED);
        EXPECT_TRUE(Sent().empty());
        EXPECT_EQ(manager_->PendingCount(), 0u);
        EXPECT_EQ(node_->GetSubmitInfos(7).GetCount(), 0);
        EXPECT_TRUE(sync_.got.empty());
    }
}

}  // namespace
}  // namespace qvtrader::test
