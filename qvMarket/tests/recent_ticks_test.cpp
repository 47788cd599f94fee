// Recent ticks: the two tick forms, the accept rule on cumulative volume, and the command walking
// its codes one request at a time into the node's pending ticks.
#include <gtest/gtest.h>

#include <cstdint>

#include "LinkNetwork.h"
#include "MarketFixture.h"
#include "history/RecentMarketCmd.h"
#include "history/RecentTicks.h"
#include "hostLib/CommandLinks.h"
#include "hostLib/CommandMgr.h"
#include "qvEngine/json/JsonText.h"

namespace market::test {
namespace {

Json::Value Parse(const std::string& text) {
    Json::Value v;
    EXPECT_TRUE(qvEngine::JsonText::Parse(text, &v)) << text;
    return v;
}

// A tick of rb2410 at 09:00:0s with the given cumulative volume and turnover (18 elements, or 17
// without the previous close).
std::string Tick(int second, int64_t volume, int64_t turnover, bool withPreClose = true) {
    return R"(["2024-03-05",20240305,"9:0:)" + std::to_string(second) +
           R"(.500","rb2410",3600,3650,3550,120000,)" + std::to_string(turnover) + ",-1," +
           std::to_string(volume) + ",3580," + (withPreClose ? "3570," : "") +
           R"(3590,3900,3300,[[3599,7,3601,8],[3598,2,3602,3]],0])";
}

TEST(RecentTicks, FormsAndTheVolumeRule) {
    const std::string data = "[" + Tick(1, 100, 1000) + "," + Tick(2, 90, 1100) + "," +
                             Tick(3, 130, 1600, false) + "," + Tick(4, -1, 0) + ",[1,2]]";
    std::vector<qvEngine::RefPtr<SMarketInfo>> ticks;
    EXPECT_EQ(ReadRecentTicks(Parse(data), ticks), 1u);  // [1,2] cannot be read
    ASSERT_EQ(ticks.size(), 2u);                         // volume 90 falls, -1 is negative
    const SMarketInfo& a = *ticks[0];
    EXPECT_EQ(a.Code, "rb2410");
    EXPECT_EQ(a.TradingDay, 20240305u);
    EXPECT_EQ(a.Time, 1709629200 + 1);  // 2024-03-05 09:00:01 read as UTC
    EXPECT_EQ(a.Type, kRecentTickType);
    EXPECT_EQ(a.MarkerSet, 0);
    EXPECT_EQ(a.Volume, 100u);
    EXPECT_EQ(a.VolumeDelta, 0u);
    EXPECT_EQ(a.TurnoverDelta, 0);
    EXPECT_EQ(a.OpenInterest, 120000);
    EXPECT_EQ(a.PreClosePrice, 3570);
    EXPECT_EQ(a.OpenPrice, 3590);
    EXPECT_EQ(a.LowerLimitPrice, 3300);
    EXPECT_EQ(a.LevelCount, 2);
    EXPECT_EQ(a.AskVolume[1], 3);
    const SMarketInfo& b = *ticks[1];  // the 17-element form lines up from the end
    EXPECT_EQ(b.PreClosePrice, 0);
    EXPECT_EQ(b.OpenPrice, 3590);
    EXPECT_EQ(b.UpperLimitPrice, 3900);
    EXPECT_EQ(b.BidPrice[0], 3599);
    EXPECT_EQ(b.VolumeDelta, 30u);  // against the last accepted tick, not the dropped one
    EXPECT_EQ(b.TurnoverDelta, 600);
}

TEST(RecentTicks, ServerTextsAreReadWithCheckedReaders) {
    struct SCase {
        const char* What;
        std::string Tick;
        bool Read;
    };
    auto with = [](const std::string& from, const std::string& to) {
        std::string tick = Tick(1, 100, 1000);
        tick.replace(tick.find(from), from.size(), to);
        return tick;
    };
    const SCase cases[] = {
        {"as sent", Tick(1, 100, 1000), true},
        {"hour beyond the int range", with("\"9:0:1.500\"", "\"99999999999:0:1.5\""), false},
        {"minute 61", with("\"9:0:1.500\"", "\"9:61:1.5\""), false},
        {"only hour and minute", with("\"9:0:1.500\"", "\"9:0\""), true},
        {"only the hour", with("\"9:0:1.500\"", "\"9\""), false},
        {"no calendar date", with("20240305", "20240230"), false},
        {"date with a sign", with("20240305", "\"+2024030\""), false},
        {"code with a path", with("\"rb2410\"", "\"../rb\""), false},
        {"empty code", with("\"rb2410\"", "\"\""), false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<qvEngine::RefPtr<SMarketInfo>> ticks;
        EXPECT_EQ(ReadRecentTicks(Parse("[" + c.Tick + "]"), ticks), c.Read ? 0u : 1u);
        EXPECT_EQ(ticks.size(), c.Read ? 1u : 0u);
    }
}

TEST(RecentTicks, TurnoverDeltasSaturateAtTheLimits) {
    const std::string data = "[" + Tick(1, 100, INT64_MIN) + "," + Tick(2, 110, INT64_MAX) + "," +
                             Tick(3, 120, INT64_MIN) + "]";
    std::vector<qvEngine::RefPtr<SMarketInfo>> ticks;
    ASSERT_EQ(ReadRecentTicks(Parse(data), ticks), 0u);
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_EQ(ticks[1]->TurnoverDelta, INT64_MAX);
    EXPECT_EQ(ticks[2]->TurnoverDelta, INT64_MIN);
}

class RecentCmdTest : public MarketFixture {
protected:
    MarketNetwork* MakeNetwork() override { return net_ = new LinkNetwork; }
    LinkNetwork* net_ = nullptr;
};

TEST_F(RecentCmdTest, OneRequestPerCodeIntoThePendingTicks) {
    qvEngine::RefPtr<SInstrument> in = new SInstrument;
    in->code = "rb2410";
    in->dec_in_price = 0;
    node_->ReplaceInstruments(false, {{"rb2410", in}});
    node_->ReplaceInstruments(true, {{"rb2410", in}});
    node_->QueryRecentMarkets({"rb2410", "ag2412"}, 50);  // no market server: nothing
    EXPECT_TRUE(Sent(hostLib::CMD_LINK_MARKET).empty());
    net_->list.Market = {{"10.0.0.1", 7001}};
    hostLib::SetLinkSender(hostLib::CMD_LINK_MARKET, [this](const char* data, int length, int) {
        sent_[hostLib::CMD_LINK_MARKET].emplace_back(data, static_cast<size_t>(length));
        return 1;
    });
    node_->QueryRecentMarkets({"", "rb2410", "ag2412"}, 50);
    auto answer = [](const std::string& text) {
        hostLib::CommandMgr::Instance()->Dispatch(hostLib::FEEDBACK_MARKET, text.data(),
                                                  static_cast<int>(text.size()));
    };
    ASSERT_EQ(Sent(hostLib::CMD_LINK_MARKET).size(), 1u);
    EXPECT_EQ(qvEngine::JsonText::Write(Sent(hostLib::CMD_LINK_MARKET)[0][2]), R"(["ag2412",50])");
    answer(R"([0,[10001,"无数据"]])");
    ASSERT_EQ(Sent(hostLib::CMD_LINK_MARKET).size(), 2u);
    EXPECT_EQ(qvEngine::JsonText::Write(Sent(hostLib::CMD_LINK_MARKET)[1][2]), R"(["rb2410",50])");
    answer("[0,[10000,[" + Tick(1, 100, 1000) + "]]]");
    EXPECT_EQ(hostLib::CommandMgr::Instance()->PendingCount(), 0u);
    node_->Lock(-1);
    node_->ApplyMarketInfos();
    node_->Unlock();
    ASSERT_NE(node_->GetInstrument("rb2410")->LastTick, nullptr);
    EXPECT_EQ(node_->GetInstrument("rb2410")->LastTick->Type, kRecentTickType);
    EXPECT_EQ(node_->GetInstrument("rb2410")->LastTick->LastPrice, 3600);
}

}  // namespace
}  // namespace market::test
