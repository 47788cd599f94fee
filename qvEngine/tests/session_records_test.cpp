#include <gtest/gtest.h>

#include <set>

#include "FakeClientBase.h"
#include "qvEngine/nodes/qvAdmin.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/qvCore.h"
#include "qvEngine/session/AdminRecords.h"
#include "qvEngine/session/AuthenInput.h"
#include "qvEngine/session/ClientLoginInfo.h"
#include "qvEngine/session/FeedbackParam.h"
#include "qvEngine/session/NodeLogs.h"
#include "qvEngine/session/TradingTimes.h"

namespace {

using namespace qvEngine;

TEST(AuthenInputTest, SetUpsChooseRoleModeAndForce) {
    SAuthenInput fresh;
    EXPECT_EQ(fresh.Mode, -1);
    EXPECT_EQ(fresh.Force, 0);

    SAuthenInput live;
    live.Client("u", "p", 0, 1);
    EXPECT_EQ(live.Role, "ex_investor");
    EXPECT_EQ(live.Mode, 0);
    EXPECT_EQ(live.Force, 1);

    SAuthenInput simulated;
    simulated.Client("u", "p", 1, 0);
    EXPECT_EQ(simulated.Role, "investor");

    SAuthenInput admin = simulated;
    admin.Admin("boss", "pw");
    EXPECT_EQ(admin.Role, "admin");
    EXPECT_EQ(admin.UserName, "boss");
    EXPECT_EQ(admin.Mode, 1);  // kept

    SAuthenInput kpbt;
    kpbt.KPBT("u", "p", "x", 1);
    EXPECT_EQ(kpbt.Role, "ex_investor");
    EXPECT_EQ(kpbt.Extra, "x");
    EXPECT_EQ(kpbt.Mode, 0);
}

TEST(ClientLoginInfoTest, DefaultsAndAliasesShareOneField) {
    RefPtr<ClientLoginInfo> info = new ClientLoginInfo;
    EXPECT_EQ(info->LoginOk, 1);
    EXPECT_EQ(info->Line, 1);
    EXPECT_EQ(info->HeartbeatInterval, 20000);
    EXPECT_EQ(info->ExtraValue, 10);
    EXPECT_TRUE(info->Account.UiName.empty());

    info->ProxyHost = "proxy.local";
    info->ServerHeartbeat = 1;
    info->UpdatePort = 8080;
    info->Account.HideUserName = 1;
    EXPECT_EQ(info->Proxy.Host, "proxy.local");
    EXPECT_EQ(info->HeartbeatFlag, 1);
    EXPECT_EQ(info->Port, 8080);
    EXPECT_EQ(info->Account.ProtectAccount, 1);
}

TEST(ClientLoginInfoTest, CopiesAreDeepAndAliasTheirOwnFields) {
    ClientLoginInfo original;
    original.Servers["Trade"] = {"auth", "10.0.0.1", 1, "10.0.0.2", 2};
    original.ExtraMap["k"] = {"t", 3, {"a", "b"}};
    original.ExtraPairs.push_back({"x", "y"});
    original.Account.UserName = "alice";
    original.ProxyPassword = "secret";

    ClientLoginInfo copy(original);
    copy.ProxyPassword = "other";
    copy.Servers["Trade"].CtcPort = 9;
    copy.Account.RememberUser = 1;
    EXPECT_EQ(original.Proxy.Password, "secret");
    EXPECT_EQ(original.Servers["Trade"].CtcPort, 2);
    EXPECT_EQ(original.Account.Remember, 0);
    EXPECT_EQ(copy.Proxy.Password, "other");
    EXPECT_EQ(copy.Account.UserName, "alice");
    EXPECT_EQ(copy.ExtraMap["k"].List.size(), 2u);

    ClientLoginInfo assigned;
    assigned = copy;
    assigned.UpdateServer = "upd";
    EXPECT_EQ(assigned.Server, "upd");
    EXPECT_TRUE(copy.Server.empty());
    EXPECT_EQ(assigned.Proxy.Password, "other");
    EXPECT_EQ(assigned.referenceCount(), 0);
}

// A batch result naming both bases still has one FeedbackParam part.
struct BatchResult : MultiUserParam, virtual FeedbackParam {};

TEST(FeedbackParamTest, BatchResultsCarryOneFeedbackPart) {
    RefPtr<BatchResult> result = new BatchResult;
    EXPECT_EQ(result->Kind, 1);
    EXPECT_EQ(result->UserId, 0);
    result->Code = 2012;
    FeedbackParam* asFeedback = result.get();
    EXPECT_EQ(asFeedback->Code, 2012);
    EXPECT_EQ(asFeedback->As<MultiUserParam>(), static_cast<MultiUserParam*>(result.get()));
    EXPECT_EQ(asFeedback->As<BatchResult>(), result.get());
}

// A plain failure record (what a command without its answer hands out) is no typed result.
TEST(FeedbackParamTest, PlainFailureRecordIsNoTypedResult) {
    RefPtr<FeedbackParam> plain = new FeedbackParam(2012, 1, "请求超时");
    EXPECT_EQ(plain->As<MultiUserParam>(), nullptr);
    EXPECT_EQ(plain->As<BatchResult>(), nullptr);
    const FeedbackParam& constant = *plain;
    EXPECT_EQ(constant.As<FeedbackParam>(), plain.get());
}

class FakeAdmin : public qvAdmin {
public:
    void Init() override {}
    void Release() override {}
    int HasUsr(unsigned user) override { return user % 2; /* odd users are in range */ }
    void QueryUserInfo(int user, int) override { asked_users.push_back(user); }
    void QueryPower(IObserver*) override { ++power_queries; }
    RiskGroupMap& GetRiskGroups() override { return groups; }

    RiskGroupMap groups;
    std::vector<int> asked_users;
    int power_queries = 0;
};

TEST(AdminRecordsTest, WithoutAdminNodeOnlyLocalStateChanges) {
    qvCore core;
    BasicUserInfo user(7);
    user.QryUserInfo();
    EXPECT_EQ(user.IsUserInfoQrying(), 1);
    EXPECT_EQ(user.IsExUsr(), 0);

    SPowerInfo power;
    EXPECT_EQ(power.CanGet(nullptr), 0);
    EXPECT_EQ(power.Asked, 1);
    EXPECT_EQ(power.CanGet(nullptr), 1);

    SRiskGroup group;
    group.Users = {1, 3};
    std::set<unsigned> users = {99};
    group.GetInRangeUsr(users);
    EXPECT_TRUE(users.empty());
}

TEST(AdminRecordsTest, RangesFollowTheAdminNode) {
    qvCore core;
    FakeAdmin admin;
    FakeClientBase clientBase;
    core.AddNode(NODE_ADMIN, &admin);
    core.AddNode(NODE_CLIENT_BASE, &clientBase);

    RefPtr<SRiskGroup> child = new SRiskGroup;
    child->Users = {5, 6};
    RefPtr<SRiskGroup> grandchild = new SRiskGroup;
    grandchild->Users = {9};
    child->ChildGroups = {3};
    admin.groups[2] = child;
    admin.groups[3] = grandchild;

    SRiskGroup group;
    group.Users = {1, 2};
    group.ChildGroups = {2, 42};
    std::set<unsigned> users;
    group.GetInRangeUsr(users);
    EXPECT_EQ(users, (std::set<unsigned>{1, 5}));  // one level deep, odd ids only

    SAdminAuthorityMgr mgr;
    mgr.RangeUsers = {11, 12};
    mgr.RangeGroups = {2};
    mgr.ModeUsers = {100};
    mgr.GetInRangeUsr(users);
    EXPECT_EQ(users, (std::set<unsigned>{100}));
    clientBase.mode = 2;
    mgr.GetInRangeUsr(users);
    EXPECT_EQ(users, (std::set<unsigned>{5, 11}));

    SPowerInfo power;
    power.GetPower(nullptr);
    power.GetPowerGrp(nullptr);
    EXPECT_EQ(admin.power_queries, 1);
    BasicUserInfo info(4);
    info.QryUserInfo();
    EXPECT_EQ(admin.asked_users, std::vector<int>{4});
}

TEST(TradingTimesTest, SigFormatJoinsRangesAndLabels) {
    SVeriTime times;
    times.AddTradingTime(SIG_TRADE_START, 9 * 3600);
    times.AddTradingTime(SIG_TRADE_END, 11 * 3600 + 30 * 60);
    times.AddTradingTime(SIG_SETTLEMENT, 15 * 3600 + 15 * 60);
    times.AddTradingTime(SIG_CALL_AUCTION, -3600);
    times.AddTradingTime(6, 100);                      // unknown kinds add nothing
    times.AddTradingTime(SIG_TRADE_START, 21 * 3600);  // a start without an end
    EXPECT_EQ(times.GetSigFormat(),
              "09:00—11:30  15:15[结算]  -01:00[集合竞价]  21:00[开始交易]  ");
    std::vector<SSigTime> copy;
    times.GetSigTime(copy);
    EXPECT_EQ(copy.size(), 6u);
}

TEST(NodeLogsTest, NumbersRestartWhenTheStoreIsFull) {
    CNodeLogMgr mgr(3);
    SNodeLog log;
    log.Key = "a";
    for (int i = 0; i < 3; ++i) {
        log.Value1 = i;
        mgr.AddNodeLog(log);
    }
    log.Value1 = 99;
    mgr.AddNodeLog(log);
    std::set<unsigned> numbers;
    mgr.GetNodeLogSet(numbers);
    EXPECT_EQ(numbers, std::set<unsigned>{1});
    SNodeLog out;
    ASSERT_EQ(mgr.GetNodeLog(1, out), 1);
    EXPECT_EQ(out.Value1, 99);
    EXPECT_EQ(mgr.GetNodeLog(2, out), 0);
}

TEST(NodeLogsTest, LogInfTakesLowestMatchingNumbers) {
    CNodeLogMgr mgr;
    const char* keys[] = {"x", "a", "a", "x", "a"};
    for (int i = 0; i < 5; ++i) {
        SNodeLog log;
        log.Key = keys[i];
        log.Value1 = i + 1;
        mgr.AddNodeLog(log);
    }
    std::list<RefPtr<SNodeLog>> found;
    mgr.GetLogInf("a", 2, found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found.front()->Value1, 2);
    EXPECT_EQ(found.back()->Value1, 3);
}

TEST(MarketRecvIdTest, ConsecutiveIdsAndAssignment) {
    CMarketRecvID first;
    CMarketRecvID second;
    EXPECT_EQ(second.GetID(), first.GetID() + 1);
    first = second;
    EXPECT_EQ(first.GetID(), second.GetID());
}

}  // namespace
