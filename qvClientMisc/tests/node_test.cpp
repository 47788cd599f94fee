// The node's stores and what its operations send: the four requests, the grouped log-in query, a
// link that does not take a request, and an answer that never comes.
#include <functional>

#include "MiscFixture.h"
#include "hostLib/CommandLinks.h"

namespace clientmisc::test {
namespace {

using qvEngine::SClientMsg;

TEST_F(MiscFixture, ProfileIsMadeOnceWithItsCreationValues) {
    qvEngine::SUeser* profile = node_->GetUserProfile();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(node_->GetUserProfile(), profile);
    EXPECT_EQ(profile->tag_1, -1);
    EXPECT_EQ(profile->tag_2, -1);
    EXPECT_EQ(profile->status, 0);
    EXPECT_EQ(profile->ExtraFlag, 1);
    EXPECT_EQ(profile->Reserved, 0);
    EXPECT_TRUE(profile->username.empty() && profile->name.empty() && profile->contest.empty());
}

TEST_F(MiscFixture, ReleaseEmptiesTheClientMessagesOnly) {
    qvEngine::RefPtr<SClientMsg> message = new SClientMsg;
    message->Time = 1709613290;
    message->Text = "系统将于今晚维护";
    node_->GetClientMsgList()->push_back(message);
    node_->GetUserProfile()->name = "张三";
    (*node_->GetTag1Names())[3] = "白银会员";
    (*node_->GetTag2Names())[4] = "华东";

    node_->Release();
    EXPECT_TRUE(node_->GetClientMsgList()->empty());
    EXPECT_EQ(message->referenceCount(), 1);  // the list let go of it
    EXPECT_EQ(node_->GetUserProfile()->name, "张三");
    EXPECT_EQ(node_->GetTag1Names()->at(3), "白银会员");
    EXPECT_EQ(node_->GetTag2Names()->at(4), "华东");
}

TEST_F(MiscFixture, EachQuerySendsItsRequestOnTheTradeLink) {
    struct SCase {
        std::function<int(qvEngine::IFeedbackObserver*)> Op;
        const char* Request;  // without the identifier
    };
    const SCase cases[] = {
        {[&](auto* o) { return node_->QueryUserProfile(o); }, "[2042,[42,7,\"sk\"],[42]]"},
        {[&](auto* o) { return node_->QueryTag1Names(o); }, "[2032,[42,7,\"sk\"],[\"tag_1\"]]"},
        {[&](auto* o) { return node_->QueryTag2Names(o); }, "[2032,[42,7,\"sk\"],[\"tag_2\"]]"},
        {[&](auto* o) { return node_->QueryMatching(o); }, "[2052,[42,7,\"sk\"],[]]"},
        {[&](auto* o) { return node_->JoinMatch(9, o); }, "[2138,[42,7,\"sk\"],[42,9]]"},
        {[&](auto*) { return node_->JoinMatch(-3, nullptr); }, "[2138,[42,7,\"sk\"],[42,-3]]"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Request);
        links_.sent.clear();
        ResultRecorder observer;
        EXPECT_EQ(c.Op(&observer), CMD_RET_SENT);
        ASSERT_EQ(links_.sent.size(), 1u);
        EXPECT_EQ(links_.sent[0].link, hostLib::CMD_LINK_TRADE);
        Json::Value request = Requests()[0];
        ASSERT_TRUE(request[1].isString());
        request.removeIndex(1, nullptr);
        EXPECT_EQ(qvEngine::JsonText::Write(request), c.Request);
    }
    // Each waits for its answer in the command manager.
    EXPECT_EQ(manager_->PendingCount(), 6u);
}

TEST_F(MiscFixture, ARequestTheLinkDoesNotTakeIsNotKept) {
    links_.down[hostLib::CMD_LINK_TRADE] = true;
    ResultRecorder observer;
    EXPECT_EQ(node_->QueryMatching(&observer), CMD_RET_DISCONNECTED);
    EXPECT_EQ(node_->QueryProfileAndTags(&observer), CMD_RET_DISCONNECTED);
    EXPECT_EQ(manager_->PendingCount(), 0u);
}

TEST_F(MiscFixture, ProfileAndTagsGoAsOneGroupWhoseObserverHearsItsProgress) {
    ResultRecorder observer;
    ASSERT_EQ(node_->QueryProfileAndTags(&observer), CMD_RET_SENT);
    const std::vector<Json::Value> requests = Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0][0].asInt(), 2042);
    EXPECT_EQ(requests[1][3][0].asString(), "tag_1");
    EXPECT_EQ(requests[2][3][0].asString(), "tag_2");

    Answer(requests[2], "[10000,[[1,\"华东\"]]]");
    Answer(requests[0], "[10000,{\"username\":\"zhangsan\",\"tag_1\":2,\"tag_2\":1}]");
    Answer(requests[1], "[10000,[[2,\"黄金会员\"]]]");

    EXPECT_EQ(node_->GetUserProfile()->username, "zhangsan");
    EXPECT_EQ(node_->GetTag1Names()->at(node_->GetUserProfile()->tag_1), "黄金会员");
    EXPECT_EQ(node_->GetTag2Names()->at(node_->GetUserProfile()->tag_2), "华东");
    // The observer belongs to the group: no member's result, a notice per member, then the end.
    EXPECT_TRUE(observer.results.empty());
    ASSERT_EQ(observer.loading.size(), 3u);
    EXPECT_EQ(observer.loading[0].text, "获取标签名");
    EXPECT_EQ(observer.loading[1].text, "获取用户详细信息");
    EXPECT_EQ(observer.loading[2].text, "加载完成");
    EXPECT_EQ(observer.loading[2].finished, 1);
    EXPECT_EQ(manager_->PendingCount(), 0u);
}

// The trading library's log-in hears the group through its loading face alone.
TEST_F(MiscFixture, AnObserverOfLoadingNoticesAloneHearsTheGroup) {
    struct LoadingOnly : qvEngine::ILoadingObserver {
        void Update(qvEngine::SLoadingInfo& info) override { got.push_back(info); }
        std::vector<qvEngine::SLoadingInfo> got;
    } observer;
    ASSERT_EQ(node_->QueryProfileAndTags(&observer), CMD_RET_SENT);
    const std::vector<Json::Value> requests = Requests();
    ASSERT_EQ(requests.size(), 3u);
    Answer(requests[0], "[10000,{\"username\":\"zhangsan\"}]");
    Answer(requests[1], "[10000,[[2,\"黄金会员\"]]]");
    Answer(requests[2], "[10000,[[1,\"华东\"]]]");
    ASSERT_EQ(observer.got.size(), 3u);
    EXPECT_EQ(observer.got[2].finished, 1);
}

TEST_F(MiscFixture, AnAnswerThatNeverComesIsAFailureOfTheCommandsOwnRecord) {
    manager_->SetTimeout(1000);
    ResultRecorder contests;
    ResultRecorder profile;
    ASSERT_EQ(node_->QueryMatching(&contests), CMD_RET_SENT);
    ASSERT_EQ(node_->QueryUserProfile(&profile), CMD_RET_SENT);
    node_->GetUserProfile()->name = "张三";
    clock_.Advance(1500);

    ASSERT_EQ(contests.results.size(), 1u);
    auto* matching = contests.results[0]->As<qvEngine::MatchingParam>();
    ASSERT_NE(matching, nullptr);
    EXPECT_EQ(matching->Code, 2052);
    EXPECT_EQ(matching->Error, 1);
    EXPECT_EQ(matching->Text, hostLib::kCommandTimeoutText);
    EXPECT_TRUE(matching->Games.empty());
    ASSERT_EQ(profile.results.size(), 1u);
    EXPECT_EQ(profile.results[0]->Code, 2042);
    EXPECT_EQ(profile.results[0]->Error, 1);
    EXPECT_EQ(node_->GetUserProfile()->name, "张三");
    EXPECT_EQ(manager_->PendingCount(), 0u);
}

}  // namespace
}  // namespace clientmisc::test
