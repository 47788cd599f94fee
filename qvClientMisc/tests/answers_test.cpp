// The answers of the four commands: what each store takes from a passed answer, what a failed or
// unreadable one leaves alone, and the result record each observer receives.
#include "MiscFixture.h"

namespace clientmisc::test {
namespace {

using qvEngine::MatchingParam;
using qvEngine::RefPtr;

class AnswersTest : public MiscFixture {
protected:
    std::vector<RefPtr<FeedbackParam>> Profile(const std::string& r) {
        return Exchange([&](auto* o) { return node_->QueryUserProfile(o); }, r);
    }
    std::vector<RefPtr<FeedbackParam>> Tags(int kind, const std::string& r) {
        return Exchange(
            [&](auto* o) {
                return kind == 1 ? node_->QueryTag1Names(o) : node_->QueryTag2Names(o);
            },
            r);
    }
    MatchingParam* Contests(const std::string& r) {
        got_ = Exchange([&](auto* o) { return node_->QueryMatching(o); }, r);
        EXPECT_EQ(got_.size(), 1u);
        return got_.empty() ? nullptr : got_[0]->As<MatchingParam>();
    }
    std::vector<RefPtr<FeedbackParam>> got_;
};

TEST_F(AnswersTest, PassedProfileReplacesTheFilledFieldsAndKeepsTheOthers) {
    qvEngine::SUeser* profile = node_->GetUserProfile();
    profile->ExtraText1 = "kept";
    profile->ExtraFlag = 7;
    profile->email = "old@example.com";
    const auto got = Profile(
        "[10000,{\"username\":\"zhangsan\",\"id_card\":\"110101199001011234\",\"name\":\"张三\","
        "\"gender\":\"男\",\"address\":\"长安街1号\",\"province\":\"北京\",\"city\":\"北京\","
        "\"qq\":\"10001\",\"phone\":\"010-1234\",\"mobile\":\"13800000000\","
        "\"description\":\"量化\",\"status\":2,\"tag_1\":3,\"contest\":\"春季赛\"}]");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->Code, 2042);
    EXPECT_EQ(got[0]->Error, 0);
    EXPECT_EQ(got[0]->Text, "");
    EXPECT_EQ(profile->username, "zhangsan");
    EXPECT_EQ(profile->id_card, "110101199001011234");
    EXPECT_EQ(profile->name, "张三");
    EXPECT_EQ(profile->gender, "男");
    EXPECT_EQ(profile->address, "长安街1号");
    EXPECT_EQ(profile->province, "北京");
    EXPECT_EQ(profile->city, "北京");
    EXPECT_EQ(profile->qq, "10001");
    EXPECT_EQ(profile->phone, "010-1234");
    EXPECT_EQ(profile->mobile, "13800000000");
    EXPECT_EQ(profile->description, "量化");
    EXPECT_EQ(profile->status, 2);
    EXPECT_EQ(profile->tag_1, 3);
    EXPECT_EQ(profile->contest, "春季赛");
    // Keys the answer lacks read as empty or 0; fields nothing fills stay.
    EXPECT_EQ(profile->email, "");
    EXPECT_EQ(profile->tag_2, 0);
    EXPECT_EQ(profile->ExtraText1, "kept");
    EXPECT_EQ(profile->ExtraFlag, 7);
}

TEST_F(AnswersTest, FailedOrUnreadableAnswersChangeNoStore) {
    struct SCase {
        const char* R;
        const char* Text;
    };
    const SCase cases[] = {
        {"[10001,\"会话无效\"]", "会话无效"},
        {"[10001]", ""},
        {"[10099,\"x\"]", "x"},
        {"[10000,\"not an object\"]", kUnreadableText},
        {"[10000]", kUnreadableText},
    };
    qvEngine::SUeser* profile = node_->GetUserProfile();
    profile->name = "张三";
    (*node_->GetTag1Names())[1] = "普通";
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.R);
        const auto profiles = Profile(c.R);
        ASSERT_EQ(profiles.size(), 1u);
        EXPECT_EQ(profiles[0]->Error, 1);
        EXPECT_EQ(profiles[0]->Text, c.Text);
        EXPECT_EQ(profile->name, "张三");
        EXPECT_EQ(profile->tag_1, -1);

        const auto tags = Tags(1, c.R);
        ASSERT_EQ(tags.size(), 1u);
        EXPECT_EQ(tags[0]->Code, 2032);
        EXPECT_EQ(tags[0]->Error, 1);
        EXPECT_EQ(*node_->GetTag1Names(), (qvClientMisc::TagNames{{1, "普通"}}));

        MatchingParam* contests = Contests(c.R);
        ASSERT_NE(contests, nullptr);
        EXPECT_EQ(contests->Error, 1);
        EXPECT_EQ(contests->Text, c.Text);
        EXPECT_TRUE(contests->Games.empty());

        const auto join = Exchange([&](auto* o) { return node_->JoinMatch(5, o); }, c.R);
        ASSERT_EQ(join.size(), 1u);
        EXPECT_EQ(join[0]->Code, 2138);
        EXPECT_EQ(join[0]->Error, std::string(c.Text) == kUnreadableText ? 0 : 1);
    }
}

TEST_F(AnswersTest, TagAnswersAddOrReplaceTheNamedEntriesOfTheirKindOnly) {
    (*node_->GetTag1Names())[5] = "tag-1 entry";
    auto got = Tags(2, "[10000,[[5,\"A\"],[7,\"B\"]]]");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->Error, 0);
    EXPECT_EQ(*node_->GetTag2Names(), (qvClientMisc::TagNames{{5, "A"}, {7, "B"}}));
    Tags(2, "[10000,[[5,\"C\"]]]");
    EXPECT_EQ(*node_->GetTag2Names(), (qvClientMisc::TagNames{{5, "C"}, {7, "B"}}));
    EXPECT_EQ(*node_->GetTag1Names(), (qvClientMisc::TagNames{{5, "tag-1 entry"}}));

    // Entries without a usable id are dropped; an id up to 2^32-1 is kept as an int key, a name
    // that is no text reads as empty.
    got = Tags(1,
               "[10000,[[-1,\"neg\"],[\"8\",\"text id\"],\"flat\",[],[4294967295,\"max\"],"
               "[9,12]]]");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->Error, 0);
    EXPECT_EQ(*node_->GetTag1Names(),
              (qvClientMisc::TagNames{{-1, "max"}, {5, "tag-1 entry"}, {9, ""}}));
}

TEST_F(AnswersTest, ContestsAreListedByIdTheLaterOfTwoEntriesWinning) {
    MatchingParam* contests = Contests(
        "[10000,[{\"id\":7,\"name\":\"春季赛\",\"apply_at\":1709251200,\"apply_end_at\":"
        "1709856000,\"start_at\":1709856000,\"due_to\":1712448000},"
        "{\"id\":8000000000,\"name\":\"夏季赛\"},\"not an object\","
        "{\"id\":7,\"name\":\"春季赛(改)\",\"due_to\":1712534400}]]");
    ASSERT_NE(contests, nullptr);
    EXPECT_EQ(contests->Code, 2052);
    EXPECT_EQ(contests->Error, 0);
    ASSERT_EQ(contests->Games.size(), 2u);
    const qvEngine::GameInfo& spring = *contests->Games.at(7);
    EXPECT_EQ(spring.name, "春季赛(改)");
    EXPECT_EQ(spring.apply_at, 0);
    EXPECT_EQ(spring.due_to, 1712534400);
    EXPECT_EQ(contests->Games.at(8000000000)->name, "夏季赛");

    contests = Contests("[10000,[]]");
    ASSERT_NE(contests, nullptr);
    EXPECT_EQ(contests->Error, 0);
    EXPECT_TRUE(contests->Games.empty());
}

}  // namespace
}  // namespace clientmisc::test
