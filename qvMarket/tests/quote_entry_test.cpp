// The market node's quote entry: records of the real-time link become pending ticks with deltas,
// session minutes, market log lines and the quotes-updated message; records it cannot use are
// dropped as they should be.
#include <climits>
#include <map>
#include <random>

#include "QuoteNodeFixture.h"

namespace market::test {
namespace {

SQuoteSpec Quote(uint32_t id,
                 uint32_t volume,
                 int64_t turnover,
                 const char* time = "10:00:00.000") {
    SQuoteSpec q;
    q.InstrumentNo = id;
    q.Volume = volume;
    q.Turnover = turnover;
    q.Time = time;
    return q;
}

TEST_F(QuoteNodeTest, CumulativeFiguresBecomeDeltasAndOneMessageCarriesWaitingTicks) {
    Feed(Quote(1, 100, 1000));
    Feed(Quote(1, 130, 1400));
    Feed(Quote(1, 120, 1500));  // backwards: logged, not stored
    Feed(Quote(1, 0, 0));       // a zero after the day's trades is no reset: the same
    Feed(Quote(2, 7, 70));
    EXPECT_EQ(node_.PendingTickCount(), 3u);
    Deliver();
    EXPECT_EQ(messages_, 1);  // one message while the first one waited
    ASSERT_EQ(stored_.size(), 3u);
    struct SWant {
        const char* Code;
        uint32_t Volume, VolumeDelta;
        int64_t TurnoverDelta;
    };
    const SWant want[] = {{"rb2410", 100, 0, 0}, {"rb2410", 130, 30, 400}, {"cu2409", 7, 0, 0}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(stored_[i]->Code, want[i].Code) << i;
        EXPECT_EQ(stored_[i]->Volume, want[i].Volume) << i;
        EXPECT_EQ(stored_[i]->VolumeDelta, want[i].VolumeDelta) << i;
        EXPECT_EQ(stored_[i]->TurnoverDelta, want[i].TurnoverDelta) << i;
        EXPECT_EQ(stored_[i]->Type, MARKET_INFO_REALTIME) << i;
    }
    EXPECT_EQ(bases_["rb2410"].Volume, 130);
    EXPECT_EQ(node_.GetInstrument("rb2410")->LastTick, stored_[1]);
    EXPECT_EQ(MarketLines().size(), 5u);

    // Taken: the next tick posts again.
    Feed(Quote(1, 150, 1700));
    Deliver();
    EXPECT_EQ(messages_, 2);
    ASSERT_EQ(stored_.size(), 4u);
    EXPECT_EQ(stored_[3]->VolumeDelta, 20u);
    EXPECT_EQ(stored_[3]->TurnoverDelta, 300);

    // A new trading day starts the count from 0.
    SQuoteSpec next = Quote(1, 40, 400);
    next.TradingDay = 20240306;
    Feed(next);
    Deliver();
    ASSERT_EQ(stored_.size(), 5u);
    EXPECT_EQ(stored_[4]->VolumeDelta, 40u);
    EXPECT_EQ(stored_[4]->TurnoverDelta, 400);
}

TEST_F(QuoteNodeTest, UnknownInstrumentNumbersAreLoggedOnly) {
    Feed(Quote(99, 100, 1000));
    Feed(Quote(0, 5, 10));
    Deliver();
    EXPECT_EQ(messages_, 0);
    EXPECT_TRUE(stored_.empty());
    EXPECT_EQ(node_.PendingTickCount(), 0u);
    EXPECT_TRUE(bases_.empty());
    const std::vector<std::string> lines = MarketLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "\t深度行情\t10:00:00.000\t#99\t3500\t总手数:100 买1:3499 卖1:3501");
    EXPECT_EQ(lines[1], "\t深度行情\t10:00:00.000\t#0\t3500\t总手数:5 买1:3499 卖1:3501");
}

TEST_F(QuoteNodeTest, MarketLogLines) {
    SQuoteSpec flat = Quote(2, 9, 90, "21:05:00.250");
    flat.LevelCount = 0;
    flat.Levels.clear();
    flat.LastPrice = -7;
    SQuoteSpec dirty = Quote(1, 10, 100);
    dirty.Time = std::string("09:\n0\x01:0\x7f\xff", 10);
    Feed(Quote(1, 5, 50, "09:30:01.500"));
    Feed(flat);
    Feed(dirty);
    Feed(Quote(1, 3, 30, "09:30:02.000"));  // backwards: still logged
    const std::vector<std::string> lines = MarketLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "\t深度行情\t09:30:01.500\trb2410\t3500\t总手数:5 买1:3499 卖1:3501");
    EXPECT_EQ(lines[1], "\t深度行情\t21:05:00.250\tcu2409\t-7\t总手数:9");
    EXPECT_EQ(lines[2],
              "\t深度行情\t09:\\x0A0\\x01:0\\x7F\\xFF\trb2410\t3500\t总手数:10 买1:3499 卖1:3501");
    EXPECT_EQ(lines[3], "\t深度行情\t09:30:02.000\trb2410\t3500\t总手数:3 买1:3499 卖1:3501");

    // A code from the reference data is written with its control characters escaped too.
    InstrumentMap odd;
    qvEngine::RefPtr<SInstrument> in = new SInstrument;
    in->id = 8;
    odd["x\ty"] = in;
    node_.ReplaceInstruments(false, std::move(odd));
    Feed(Quote(8, 1, 1, "10:00:00"));
    EXPECT_EQ(MarketLines().back(),
              "\t深度行情\t10:00:00\tx\\x09y\t3500\t总手数:1 买1:3499 卖1:3501");
}

TEST_F(QuoteNodeTest, ShortRecordsAreDroppedBeforeAnythingReadsThem) {
    SQuoteSpec q = Quote(1, 100, 1000);
    q.LevelCount = 3;
    q.Levels.resize(2);  // announces 3 levels, carries 2
    const std::string bytes = QuoteBytes(q);
    for (int length : {static_cast<int>(bytes.size()), 81, 0, -1}) {
        node_.OnRealMarketData(bytes.data(), length, bases_);
    }
    node_.OnRealMarketData(nullptr, 0, bases_);
    Deliver();
    EXPECT_TRUE(stored_.empty());
    EXPECT_TRUE(bases_.empty());
    EXPECT_TRUE(MarketLines().empty());
    const std::vector<std::string> events = EventLines();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0],
              "[Market ] [实时行情数据不完整, 已丢弃: 长度" + std::to_string(bytes.size()) + "]");
}

TEST_F(QuoteNodeTest, TradedTicksNextToASessionGetItsEdgeMinute) {
    struct SCase {
        const char* Time;
        uint32_t ActionDay;
        int64_t BarTime;
    };
    const int64_t day = 1709596800;  // 2024-03-05
    const SCase cases[] = {
        {"10:29:30.000", 20240305, day + 10 * 3600 + 30 * 60},
        {"10:17:10.000", 20240305, day + 10 * 3600 + 14 * 60},
        {"10:20:00.000", 20240305, 0},
        {"15:03:00.000", 20240305, day + 14 * 3600 + 59 * 60},
        {"09:45:00.000", 20240305, 0},
        // Bad times are never moved, whatever they would read as.
        {"10:17", 20240305, 0},
        {"10:17:10.000", 20240230, 0},
        {"xx:17:10.000", 20240305, 0},
    };
    uint32_t volume = 0;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Time);
        volume += 10;
        SQuoteSpec q = Quote(3, volume, volume * 10, c.Time);
        q.ActionDay = c.ActionDay;
        Feed(q);
        Deliver();
        ASSERT_FALSE(stored_.empty());
        EXPECT_EQ(stored_.back()->BarTime, volume == 10 ? 0 : c.BarTime);  // the first has no delta
    }
}

TEST_F(QuoteNodeTest, InstrumentNumbersKeepTheirSearchOrder) {
    auto make = [](int id) {
        qvEngine::RefPtr<SInstrument> in = new SInstrument;
        in->id = id;
        return in;
    };
    InstrumentMap subscribed{{"b", make(5)}, {"c", make(6)}};
    InstrumentMap all{{"a", make(5)}, {"d", make(6)}, {"e", make(7)}, {"f", make(7)}};
    node_.ReplaceInstruments(true, std::move(subscribed));
    node_.ReplaceInstruments(false, std::move(all));
    EXPECT_EQ(node_.GetInstrumentCode(5), "b");  // subscribed first, though "a" sorts first
    EXPECT_EQ(node_.GetInstrumentCode(7), "e");  // first in code order
    EXPECT_EQ(node_.GetInstrumentCode(1), "");

    // Changes through the maps' getters are seen.
    node_.GetSubscribedInstruments()["g"] = make(1);
    EXPECT_EQ(node_.GetInstrumentCode(1), "g");
    node_.GetSubscribedInstruments().erase("b");
    EXPECT_EQ(node_.GetInstrumentCode(5), "a");
    node_.GetInstruments()["e"]->id = 8;
    EXPECT_EQ(node_.GetInstrumentCode(7), "f");
    EXPECT_EQ(node_.GetInstrumentCode(8), "e");
    node_.GetInstruments()["f"] = make(9);  // replaced in place, same size
    EXPECT_EQ(node_.GetInstrumentCode(7), "");
    EXPECT_EQ(node_.GetInstrumentCode(9), "f");

    // The decoder finds the same codes.
    Feed(Quote(5, 1, 1));
    Deliver();
    ASSERT_EQ(stored_.size(), 1u);
    EXPECT_EQ(stored_[0]->Code, "a");
}

// --- The delta rules against a reference model --------------------------------------------------

// What the rules say, written plainly: per code the last stored cumulative figures.
class CModel {
public:
    struct SOut {
        bool Stored;
        uint32_t VolumeDelta;
        int64_t TurnoverDelta;
    };
    SOut Tick(const std::string& code, uint32_t day, uint32_t volume, int64_t turnover) {
        auto it = bases_.find(code);
        if (it == bases_.end()) {
            bases_[code] = {turnover, volume, day};
            return {true, 0, 0};
        }
        STickBase& b = it->second;
        if (b.TradingDay != day) {
            b = b.TradingDay != 0 ? STickBase{0, 0, day} : STickBase{turnover, volume, day};
        }
        if (int64_t{volume} < b.Volume) {
            return {false, 0, 0};
        }
        SOut out{true, 0, 0};
        if (volume != 0) {
            out.VolumeDelta = static_cast<uint32_t>(volume - b.Volume);
            __int128 d = static_cast<__int128>(turnover) - b.Turnover;
            d = d > INT64_MAX ? INT64_MAX : (d < INT64_MIN ? INT64_MIN : d);
            out.TurnoverDelta = static_cast<int64_t>(d);
        }
        b = {turnover, volume, day};
        return out;
    }
    const DecoderState& Bases() const { return bases_; }

private:
    DecoderState bases_;
};

TEST_F(QuoteNodeTest, DeltaRulesMatchTheModelOverRandomTicks) {
    const std::map<uint32_t, std::string> codes = {{1, "rb2410"}, {2, "cu2409"}, {3, "au2412"}};
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        CModel model;
        bases_.clear();
        stored_.clear();
        std::map<uint32_t, uint32_t> volume;
        std::map<uint32_t, int64_t> turnover;
        uint32_t day = 20240305;
        std::vector<CModel::SOut> expected;
        std::vector<std::string> expectedCodes;
        for (int step = 0; step < 400; ++step) {
            const uint32_t id = 1 + random() % 5;  // 4 and 5 are unknown
            const unsigned roll = random() % 100;
            if (roll < 3) {
                day = roll == 0 ? 0 : day + 1;  // a day change, now and then to day 0
            }
            uint32_t& v = volume[id];
            int64_t& t = turnover[id];
            const unsigned move = random() % 100;
            if (move < 10) {
                v = v > 0 ? v - 1 - random() % v : 0;  // backwards
            } else if (move < 15) {
                v = 0;
            } else if (move < 18) {
                v = UINT32_MAX - random() % 3;
            } else {
                v += random() % 50;
            }
            const unsigned cash = random() % 100;
            if (cash < 4) {
                t = cash % 2 == 0 ? INT64_MAX : INT64_MIN;  // the 64-bit limits
            } else {
                if (__builtin_add_overflow(t, static_cast<int64_t>(random() % 5000) - 500, &t)) {
                    t = 0;  // from a limit back into the middle
                }
            }
            SQuoteSpec q = Quote(id, v, t);
            q.TradingDay = day;
            Feed(q);
            auto known = codes.find(id);
            if (known != codes.end()) {
                const CModel::SOut out = model.Tick(known->second, day, v, t);
                if (out.Stored) {
                    expected.push_back(out);
                    expectedCodes.push_back(known->second);
                }
            }
            if (random() % 8 == 0) {
                Deliver();
            }
        }
        Deliver();
        ASSERT_EQ(stored_.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(stored_[i]->Code, expectedCodes[i]) << i;
            ASSERT_EQ(stored_[i]->VolumeDelta, expected[i].VolumeDelta) << i;
            ASSERT_EQ(stored_[i]->TurnoverDelta, expected[i].TurnoverDelta) << i;
        }
        ASSERT_EQ(bases_.size(), model.Bases().size());
        for (const auto& [code, base] : model.Bases()) {
            ASSERT_EQ(bases_.count(code), 1u) << code;
            EXPECT_EQ(bases_[code].Volume, base.Volume) << code;
            EXPECT_EQ(bases_[code].Turnover, base.Turnover) << code;
            EXPECT_EQ(bases_[code].TradingDay, base.TradingDay) << code;
        }
    }
}

}  // namespace
}  // namespace market::test
