// Scripted quotes of the simulated real-time server (cumulative volumes and turnovers, several
// depth levels, a backwards volume, an unknown instrument number, a new trading day) travel over
// the real-time TCP and UDP links into the market node's tick store, and reach the consumer of
// the quotes-updated message with the right deltas and session minutes.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FakeNetworkNode.h"
#include "LoopWait.h"
#include "MarketNode.h"
#include "MarketResults.h"
#include "NetTestSupport.h"
#include "ScriptedQuotes.h"
#include "SocksTestSupport.h"
#include "realtime/RealMarketLinks.h"

namespace {

using qvsim::RunLoopUntil;

constexpr char kQuotesScript[] = R"([
  {"code": "rb2410", "volume": 100, "turnover": 1000, "time": "10:00:00.000",
   "levels": [[3499, 1, 3501, 2], [3498, 3, 3502, 4], [3497, 5, 3503, 6]]},
  {"code": "cu2409", "volume": 7, "turnover": 70, "levels": []},
  {"code": "rb2410", "volume": 130, "turnover": 1400, "time": "10:29:30.000",
   "levels": [[3500, 1, 3502, 2]]},
  {"code": "rb2410", "volume": 120, "turnover": 1500},
  {"code": "rb2410", "number": 999, "volume": 5, "turnover": 50},
  {"code": "cu2409", "volume": 9, "turnover": 100, "level_count": 7,
   "levels": [[1, 1, 2, 2], [1, 1, 2, 2], [1, 1, 2, 2], [1, 1, 2, 2], [1, 1, 2, 2]]},
  {"code": "rb2410", "volume": 150, "turnover": 1700, "time": "10:40:00.000"},
  {"code": "rb2410", "volume": 40, "turnover": 400, "trading_day": 20240306,
   "action_day": 20240306, "time": "21:00:05.000"}
])";

// What each code's stored ticks must carry, in order.
struct SWant {
    uint32_t Volume;
    uint32_t VolumeDelta;
    int64_t TurnoverDelta;
    int LevelCount;
    int64_t BarTime;
};

constexpr int64_t kMarch5 = 1709596800;  // 2024-03-05 00:00:00

const std::map<std::string, std::vector<SWant>> kWant = {
    {"rb2410",
     {{100, 0, 0, 3, 0},
      {130, 30, 400, 1, kMarch5 + 10 * 3600 + 30 * 60},  // the minute before 10:30 opens
      {150, 20, 300, 0, 0},
      {40, 40, 400, 0, 0}}},
    {"cu2409", {{7, 0, 0, 0, 0}, {9, 2, 30, 7, 0}}},
};

class QuotesE2E : public ::testing::TestWithParam<bool>,
                  public ScriptedQuotes,
                  public qvEngine::IRealTimeMarketsObserver {
protected:
    void SetUp() override {
        InstrumentMap subscribed;
        for (const auto& [code, id] : {std::pair<const char*, int>{"rb2410", 42}, {"cu2409", 43}}) {
            qvEngine::RefPtr<SInstrument> in = new SInstrument;
            in->id = id;
            in->product_code = std::string(code, 2);
            subscribed[code] = in;
        }
        node_.ReplaceInstruments(true, std::move(subscribed));
        market::TradingSigParam signals;
        signals.Code = market::CMD_TRADING_SIGNALS;
        signals.Signals["rb"] = {{0, 9 * 3600},         {1, 10 * 3600 + 900},
                                 {0, 10 * 3600 + 1800}, {1, 11 * 3600 + 1800},
                                 {0, 13 * 3600 + 1800}, {3, 15 * 3600}};
        node_.Update(&signals);
        node_.AddRealTimeMarketsObserver(this);
        StartQuotes(kQuotesScript, "quotes-script");
    }
    void TearDown() override { StopQuotes(); }

    void Update(std::vector<qvEngine::RefPtr<SMarketInfo>>& ticks) override {
        for (const auto& tick : ticks) {
            stored_[tick->Code].push_back(tick);
        }
    }

    std::map<std::string, std::vector<qvEngine::RefPtr<SMarketInfo>>> stored_;
};

TEST_P(QuotesE2E, ScriptedQuotesReachTheTickStoreWithTheirDeltas) {
    const bool tcp = GetParam();
    auto server = StartSim("realtime_server.py", {"--instrument", "rb2410=42", "--instrument",
                                                  "cu2409=43", "--script", script_});
    ASSERT_TRUE(server);
    nettest::LinkMessages messages;
    std::unique_ptr<qvEngine::IRealMarketNet> link;
    const DecoderState* bases = nullptr;
    const qvNet::SRealMarketTiming timing{60000, 500};
    if (tcp) {
        auto made = std::make_unique<CRealMarketTCP>(network_, nullptr, timing);
        bases = &made->Link().Bases();
        link = std::move(made);
    } else {
        auto made = std::make_unique<CRealMarketUDP>(network_, timing);
        bases = &made->Link().Bases();
        link = std::move(made);
    }
    ASSERT_EQ(link->Connect("127.0.0.1", server->Port(tcp ? 0 : 1)), 1);
    ASSERT_TRUE(messages.WaitFor({MSG_LINK_MARKET, LINK_CONNECTED, 0})) << server->Stderr();
    SRealMarketCmd sub;
    sub.Code = RM_SUB;
    sub.Items = {"rb2410", "cu2409"};
    link->DoCommand(&sub);
    ASSERT_TRUE(RunLoopUntil([&] {
        return stored_["rb2410"].size() >= kWant.at("rb2410").size() &&
               stored_["cu2409"].size() >= kWant.at("cu2409").size();
    })) << server->Stderr();
    RunLoopUntil([] { return false; }, std::chrono::milliseconds(100));  // nothing more comes

    EXPECT_EQ(stored_.size(), 2u);  // the unknown number was stored under no code
    for (const auto& [code, want] : kWant) {
        SCOPED_TRACE(code);
        const auto& got = stored_[code];
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i]->Volume, want[i].Volume);
            EXPECT_EQ(got[i]->VolumeDelta, want[i].VolumeDelta);
            EXPECT_EQ(got[i]->TurnoverDelta, want[i].TurnoverDelta);
            EXPECT_EQ(got[i]->LevelCount, want[i].LevelCount);
            EXPECT_EQ(got[i]->BarTime, want[i].BarTime);
            EXPECT_EQ(got[i]->Type, MARKET_INFO_REALTIME);
        }
    }
    const auto& rb = stored_["rb2410"];
    EXPECT_EQ(rb[0]->BidPrice[2], 3497);
    EXPECT_EQ(rb[0]->AskVolume[2], 6);
    EXPECT_EQ(rb[0]->BidPrice[3], -1);
    EXPECT_EQ(rb[3]->TradingDay, 20240306u);
    EXPECT_EQ(rb[3]->Time, kMarch5 + 86400 + 21 * 3600 + 5);
    EXPECT_EQ(stored_["cu2409"][1]->AskPrice[4], 2);
    // The last tick of each subscribed instrument is the one its getters read.
    EXPECT_EQ(node_.GetInstrument("rb2410")->LastTick, rb.back());
    // The link's bases hold the last stored figures, and nothing under an empty code.
    ASSERT_EQ(bases->size(), 2u);
    EXPECT_EQ(bases->at("rb2410").Volume, 40);
    EXPECT_EQ(bases->at("rb2410").Turnover, 400);
    EXPECT_EQ(bases->at("rb2410").TradingDay, 20240306u);
    EXPECT_EQ(bases->at("cu2409").Volume, 9);
}

INSTANTIATE_TEST_SUITE_P(Links, QuotesE2E, ::testing::Values(true, false), [](const auto& info) {
    return info.param ? "Tcp" : "Udp";
});

}  // namespace
