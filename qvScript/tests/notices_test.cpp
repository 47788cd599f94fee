// The push processor: each notice's message, client message or minute mark, the push codes it
// takes, and what it drops.
#include "ScriptFixture.h"
#include "ScriptNotices.h"

namespace script::test {
namespace {

using Notice = NoticeKeeper::SNotice;

class NoticesTest : public ScriptFixture {};

TEST_F(NoticesTest, TextNoticesAreSentWithTheirTexts) {
    NoticeKeeper notices;
    Push("[60001,\"策略启动\"]");
    Push("[4518,\"回测完成\"]", 10006);
    Push("[60005,\"三秒后\",3]", 10004);
    ASSERT_EQ(notices.got.size(), 4u);
    EXPECT_EQ(notices.got[0].SubCode, SCRIPT_TEXT);
    EXPECT_EQ(notices.got[0].Text, "策略启动");
    EXPECT_EQ(notices.got[1].SubCode, SCRIPT_BACKTEST_TEXT);
    EXPECT_EQ(notices.got[1].Text, "回测完成");
    EXPECT_EQ(notices.got[2].SubCode, SCRIPT_TIMED_TEXT);
    EXPECT_EQ(notices.got[2].Text, "三秒后");
    EXPECT_EQ(notices.got[3].SubCode, SCRIPT_TIMED_TEXT_MS);
    EXPECT_EQ(notices.got[3].Number, 3000);
}

TEST_F(NoticesTest, LargeSecondsGiveTheirMillisecondsInSixtyFourBits) {
    NoticeKeeper notices;
    Push("[60005,\"t\",4000000]");
    ASSERT_EQ(notices.got.size(), 2u);
    EXPECT_EQ(notices.got[1].Number, intptr_t{4000000000});
}

TEST_F(NoticesTest, DayValueInHundredths) {
    struct SCase {
        const char* Number;
        int Value;
    };
    const SCase cases[] = {{"12.345", 1234}, {"-0.019", -1}, {"7", 700}, {"21474836", 2147483600}};
    for (const SCase& c : cases) {
        NoticeKeeper notices;
        Push(std::string("[4521,[\"净值\",1717416000,") + c.Number + "]]");
        ASSERT_EQ(notices.got.size(), 1u) << c.Number;
        EXPECT_EQ(notices.got[0].SubCode, SCRIPT_DAY_VALUE);
        EXPECT_EQ(notices.got[0].Day.Value, c.Value) << c.Number;
        EXPECT_EQ(notices.got[0].Day.Text, "净值");
        EXPECT_EQ(notices.got[0].Day.Date, "2024-06-03");
    }
}

TEST_F(NoticesTest, ClientMessageJoinsTheListStampedWithTheServerClock) {
    NoticeKeeper notices;
    Push("[115,\"系统维护\"]");
    ASSERT_EQ(misc_->GetClientMsgList()->size(), 1u);
    EXPECT_EQ(misc_->GetClientMsgList()->back()->Text, "系统维护");
    EXPECT_EQ(misc_->GetClientMsgList()->back()->Time, kServerTime);
    ASSERT_EQ(notices.got.size(), 1u);
    EXPECT_EQ(notices.got[0].SubCode, SCRIPT_MSG_STORED);
}

// Two marks of one key and minute share one entry; the later one's value and flags win.
TEST_F(NoticesTest, MinuteMarksByKeyAndMinute) {
    NoticeKeeper notices;
    Push("[60004,\"rb\",[570,3],0,1]");
    Push("[60004,\"rb\",[570,8],1,0]");
    Push("[60004,\"rb\",[571,9],0,1]");
    Push("[60004,\"ag\",[570,4],1,1]");
    const qvEngine::MinuteMarkMap& marks = *node_->GetMinuteMarks();
    ASSERT_EQ(marks.size(), 2u);
    const int64_t minute570 = kDayStart + 60 * (570 + 480);
    ASSERT_EQ(marks.at("rb").size(), 2u);
    const qvEngine::SMinuteMark& mark = marks.at("rb").at(minute570);
    EXPECT_EQ(mark.Time, minute570);
    EXPECT_EQ(mark.Value, 8);
    EXPECT_EQ(mark.Flags, 3);
    EXPECT_EQ(mark.Key, "rb");
    EXPECT_EQ(marks.at("rb").at(minute570 + 60).Flags, 0);
    EXPECT_EQ(marks.at("ag").at(minute570).Flags, 2);
    EXPECT_EQ(notices.got.size(), 4u);
    for (const Notice& n : notices.got) {
        EXPECT_EQ(n.SubCode, SCRIPT_TIMES_CHANGED);
    }
}

TEST_F(NoticesTest, DropsWhatDoesNotFit) {
    const char* dropped[] = {
        "[4521,[\"x\",0,21474837]]",  // hundredfold past int
        "[4521,[\"x\",0,-21474837]]",
        "[4521,[\"x\",0,1e400]]",              // not a finite number
        "[60004,\"rb\",[99999999999,1],0,1]",  // time past SMinuteMark::Time
        "[60004,\"rb\",[-1,1],0,1]",
        "[60004,\"rb\",[35791394,1],0,1]",
        "[60005,\"t\",9223372036854776]",  // milliseconds past 64 bits
        "[\"115\",\"text\"]",              // code not an integer
        "[1.5e2,\"text\"]",
        "[99,\"text\"]",  // not a notice of the service
        "\"115\"",
        "{}",
    };
    hostLib::test::LogCatcher log;
    for (const char* notice : dropped) {
        NoticeKeeper notices;
        Push(notice);
        EXPECT_TRUE(notices.got.empty()) << notice;
    }
    EXPECT_TRUE(node_->GetMinuteMarks()->empty());
    EXPECT_TRUE(misc_->GetClientMsgList()->empty());
}

TEST_F(NoticesTest, MissingArgumentsReadAsEmptyOrZero) {
    NoticeKeeper notices;
    Push("[60001]");
    Push("[60005]");
    Push("[60004]");
    ASSERT_EQ(notices.got.size(), 4u);
    EXPECT_EQ(notices.got[0].Text, "");
    EXPECT_EQ(notices.got[2].Number, 0);
    EXPECT_EQ(node_->GetMinuteMarks()->at("").at(kDayStart + 480 * 60).Flags, 1);
}

// Without a client-misc or time node there is nowhere to keep a client message.
TEST_F(NoticesTest, ClientMessageNeedsTheClientMiscAndTimeNodes) {
    for (CoreNodeType gone : {NODE_CLIENT_MISC, NODE_TIME}) {
        core_->RemoveNode(gone);
        NoticeKeeper notices;
        Push("[115,\"x\"]");
        EXPECT_TRUE(notices.got.empty());
        EXPECT_TRUE(misc_->GetClientMsgList()->empty());
        core_->AddNode(gone, gone == NODE_TIME ? static_cast<qvNode*>(time_) : misc_);
    }
}

TEST_F(NoticesTest, TakesOnlyItsPushCodes) {
    NoticeKeeper notices;
    Push("[60001,\"x\"]", 10001);
    Push("[60001,\"x\"]", 10007);
    EXPECT_TRUE(notices.got.empty());
    for (int code = 10002; code <= 10006; ++code) {
        Push("[60001,\"x\"]", code);
    }
    EXPECT_EQ(notices.got.size(), 5u);
}

TEST(MinuteMarkTest, TimeIsWorkedOutInSixtyFourBits) {
    qvEngine::MinuteMarkMap marks;
    Json::Value notice;
    ASSERT_TRUE(qvEngine::JsonText::Parse("[60004,\"k\",[2000,1],0,1]", &notice));
    // 0xFFFFFFF0 + 60 * 2480 wraps in 32 bits; in 64 it is past an int and dropped.
    EXPECT_FALSE(SetMinuteMark(notice, 0xFFFFFFF0u, &marks));
    EXPECT_TRUE(marks.empty());
    EXPECT_TRUE(SetMinuteMark(notice, 60, &marks));
    EXPECT_EQ(marks.at("k").at(60 + 60 * 2480).Time, 60 + 60 * 2480);
}

}  // namespace
}  // namespace script::test
