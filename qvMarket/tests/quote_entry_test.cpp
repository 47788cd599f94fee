// The market node's quote entry: records of the real-time link become pending ticks with deltas,
// session minutes, market log lines and the quotes-updated message; records it cannot use are
// dropped as they should be.
#include <algorithm>
#include <climits>
#include <map>
#include <optional>
#include <random>
#include <typeinfo>

#include "QuoteNodeFixture.h"
#include "quotes/TickStore.h"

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
    EXPECT_EQ(bases_.at("rb2410").Volume, 130);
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

TEST_F(QuoteNodeTest, DeltasAcrossTradingDaysByArrivalOrder) {
    struct STick {
        uint32_t Day;
        uint32_t Volume;
    };
    struct SCase {
        const char* What;
        std::vector<STick> Ticks;
        std::vector<uint32_t> Deltas;  // of the stored ticks, in order
    };
    const uint32_t d1 = 20240305, d2 = 20240306;
    const SCase cases[] = {
        {"late tick of the previous day after the change",
         {{d1, 1000}, {d1, 1010}, {d2, 5}, {d1, 1015}, {d2, 17}},
         {0, 10, 5, 12}},
        {"late tick before the new day's first", {{d1, 1000}, {d2, 5}, {d1, 1001}}, {0, 5}},
        {"day 0 is no earlier day", {{d1, 1000}, {0, 4}, {d1, 6}}, {0, 4, 0}},
        {"the first tick sets the day", {{d2, 50}, {d1, 60}, {d2, 55}}, {0, 5}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.What);
        bases_.clear();
        stored_.clear();
        for (const STick& t : c.Ticks) {
            SQuoteSpec q = Quote(1, t.Volume, t.Volume * 10);
            q.TradingDay = t.Day;
            Feed(q);
        }
        Deliver();
        std::vector<uint32_t> deltas;
        for (const auto& tick : stored_) {
            deltas.push_back(tick->VolumeDelta);
        }
        EXPECT_EQ(deltas, c.Deltas);
    }
}

// The node remembers where each code's base lies in a link's bases, and a copy of it; what the
// link removes, empties, makes anew or writes itself is looked up again, and two links feeding the
// same code keep their own bases.
TEST_F(QuoteNodeTest, BasesTheLinkChangedAreLookedUpAgainByArrivalOrder) {
    enum EStep { kTick, kErase, kEraseOther, kClear, kRenew, kWrite };
    struct SStep {
        EStep What;
        int Link;
        uint32_t Volume = 0;  // of rb2410's tick, or written to its base
    };
    struct SCase {
        const char* What;
        std::vector<SStep> Steps;
        std::vector<uint32_t> Deltas;  // of the stored ticks, in order
    };
    const SCase cases[] = {
        {"one link", {{kTick, 0, 100}, {kTick, 0, 130}, {kTick, 0, 150}}, {0, 30, 20}},
        {"code removed",
         {{kTick, 0, 100}, {kErase, 0}, {kTick, 0, 130}, {kTick, 0, 150}},
         {0, 0, 20}},
        {"another code removed", {{kTick, 0, 100}, {kEraseOther, 0}, {kTick, 0, 130}}, {0, 30}},
        {"emptied", {{kTick, 0, 100}, {kClear, 0}, {kTick, 0, 130}, {kTick, 0, 135}}, {0, 0, 5}},
        {"a new map where the old one was",
         {{kTick, 0, 100}, {kRenew, 0}, {kTick, 0, 130}, {kTick, 0, 140}},
         {0, 0, 10}},
        {"two links in turn",
         {{kTick, 0, 100}, {kTick, 1, 120}, {kTick, 0, 130}, {kTick, 1, 150}, {kTick, 0, 131}},
         {0, 0, 30, 30, 1}},
        {"one of two links emptied",
         {{kTick, 0, 100},
          {kTick, 1, 100},
          {kClear, 1},
          {kTick, 0, 110},
          {kTick, 1, 120},
          {kTick, 0, 115},
          {kTick, 1, 121}},
         {0, 0, 10, 0, 5, 1}},
        {"written by the link",
         {{kTick, 0, 100}, {kWrite, 0, 120}, {kTick, 0, 130}, {kTick, 0, 135}},
         {0, 10, 5}},
        {"written by one of two links",
         {{kTick, 0, 100},
          {kTick, 1, 100},
          {kWrite, 1, 90},
          {kTick, 0, 110},
          {kTick, 1, 120},
          {kTick, 1, 121}},
         {0, 0, 10, 30, 1}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.What);
        std::optional<DecoderState> links[2];
        links[0].emplace();
        links[1].emplace();
        stored_.clear();
        uint32_t last[2] = {0, 0};
        for (const SStep& step : c.Steps) {
            DecoderState& bases = *links[step.Link];
            switch (step.What) {
                case kTick:
                    Feed(Quote(2, 5, 50), bases);  // cu2409's base, made before rb2410's
                    Feed(Quote(1, step.Volume, int64_t{step.Volume} * 10), bases);
                    last[step.Link] = step.Volume;
                    break;
                case kErase:
                    bases.erase("rb2410");
                    break;
                case kEraseOther:
                    bases.erase("cu2409");
                    break;
                case kClear:
                    bases.clear();
                    break;
                case kRenew:
                    links[step.Link].reset();
                    links[step.Link].emplace();  // in the same storage
                    break;
                case kWrite: {
                    const uint32_t day = bases.at("rb2410").TradingDay;
                    bases["rb2410"] = {int64_t{step.Volume} * 10, step.Volume, day};
                    last[step.Link] = step.Volume;
                    break;
                }
            }
        }
        Deliver();
        std::vector<uint32_t> deltas;
        for (const auto& tick : stored_) {
            if (tick->Code == "rb2410") {
                deltas.push_back(tick->VolumeDelta);
            }
        }
        EXPECT_EQ(deltas, c.Deltas);
        for (int k = 0; k < 2; ++k) {
            if (links[k]->count("rb2410") != 0) {
                EXPECT_EQ(links[k]->at("rb2410").Volume, last[k]) << k;
                EXPECT_EQ(links[k]->at("rb2410").Turnover, int64_t{last[k]} * 10) << k;
            }
        }
    }
}

// A reused tick takes the code of its new quote whatever the length of the one it had (codes are
// written over in place when their lengths match).
TEST_F(QuoteNodeTest, AReusedTickTakesItsNewCodeWhateverItsLength) {
    struct SCodes : qvEngine::IRealTimeMarketsObserver {
        void Update(std::vector<qvEngine::RefPtr<SMarketInfo>>& ticks) override {
            for (const auto& tick : ticks) {
                codes.push_back(tick->Code);
                seen.push_back(tick.get());
            }
        }
        std::vector<std::string> codes;
        std::vector<const SMarketInfo*> seen;
    } observer;
    node_.RemoveRealTimeMarketsObserver(this);
    node_.AddRealTimeMarketsObserver(&observer);
    // Subscribed by nobody, so no instrument keeps a tick: one tick serves every quote in turn.
    const std::vector<std::pair<std::string, int>> codes = {{"au2412", 3},
                                                            {"ag2412", 4},
                                                            {"m2501", 5},
                                                            {"sc2412", 6},
                                                            {"IO2412-C-4000", 7},
                                                            {"a", 8},
                                                            {"ab", 9},
                                                            {"abcd", 10},
                                                            {"abcdefgh", 11},
                                                            {"0123456789abcdef", 12},
                                                            {"0123456789abcdefg", 13},
                                                            {"abcdefgh01234567x", 14}};
    node_.ReplaceInstruments(false, Instruments(codes));
    const int order[] = {3, 4, 5, 6, 7, 5, 8, 9, 10, 11, 12, 13, 14, 12, 11, 10, 7, 3, 4};
    std::vector<std::string> want;
    for (int id : order) {
        Feed(Quote(static_cast<uint32_t>(id), 10, 100));
        Deliver();
        want.push_back(codes[static_cast<size_t>(id - 3)].first);
    }
    EXPECT_EQ(observer.codes, want);
    ASSERT_FALSE(observer.seen.empty());
    EXPECT_EQ(observer.seen.back(), observer.seen.front());  // the tick was reused
    node_.RemoveRealTimeMarketsObserver(&observer);
}

// A code listed under two numbers (in the subscribed and in all instruments) has one base on a
// link, whichever number its ticks carry.
TEST_F(QuoteNodeTest, ACodeUnderTwoNumbersHasOneBaseByArrivalOrder) {
    node_.ReplaceInstruments(false, Instruments({{"au2412", 3}, {"rb2410", 4}}));
    struct STick {
        uint32_t Number, Volume;
    };
    struct SCase {
        std::vector<STick> Ticks;
        std::vector<uint32_t> Deltas;
    };
    const SCase cases[] = {
        {{{1, 100}, {4, 130}, {1, 150}, {4, 151}}, {0, 30, 20, 1}},
        {{{4, 100}, {4, 110}, {1, 130}, {4, 140}, {1, 141}}, {0, 10, 20, 10, 1}},
        {{{1, 100}, {1, 120}, {4, 110}, {1, 125}}, {0, 20, 5}},  // 110 went backwards
    };
    for (const SCase& c : cases) {
        bases_.clear();
        stored_.clear();
        for (const STick& t : c.Ticks) {
            Feed(Quote(t.Number, t.Volume, int64_t{t.Volume} * 10));
        }
        Deliver();
        std::vector<uint32_t> deltas;
        for (const auto& tick : stored_) {
            EXPECT_EQ(tick->Code, "rb2410");
            deltas.push_back(tick->VolumeDelta);
        }
        EXPECT_EQ(deltas, c.Deltas);
        EXPECT_EQ(bases_.at("rb2410").Volume, c.Ticks.back().Volume);
    }
}

// Ticks that nobody kept once their observers had them serve the next quotes: a reused tick holds
// what a new one would (no levels, bar time or figures of its last use), and a tick somebody kept,
// or a record of a kind derived from the tick, is never reused.
TEST_F(QuoteNodeTest, TicksNobodyKeptServeTheNextQuotesAsNewOnes) {
    struct SMarked : SMarketInfo {
        int Mark = 7;
    };
    struct SCopying : qvEngine::IRealTimeMarketsObserver {
        void Update(std::vector<qvEngine::RefPtr<SMarketInfo>>& ticks) override {
            for (const auto& tick : ticks) {
                seen.push_back(tick.get());
                const SMarketInfo& record = *tick;
                plain.push_back(typeid(record) == typeid(SMarketInfo));
                copies.push_back(*tick);
                if (tick->Volume == 20) {
                    kept = tick;
                }
            }
        }
        std::vector<const SMarketInfo*> seen;
        std::vector<bool> plain;
        std::vector<SMarketInfo> copies;
        qvEngine::RefPtr<SMarketInfo> kept;
    } observer;
    node_.RemoveRealTimeMarketsObserver(this);
    node_.AddRealTimeMarketsObserver(&observer);

    // au2412 (3) is subscribed by nobody: no instrument keeps its last tick.
    auto quote = [](uint32_t volume, int16_t levels, const char* time) {
        SQuoteSpec q = Quote(3, volume, int64_t{volume} * 10, time);
        q.LevelCount = levels;
        q.Levels.assign(static_cast<size_t>(levels), {3499, 10, 3501, 20});
        return q;
    };
    Feed(quote(10, 5, "10:17:10.000"));
    Feed(quote(20, 5, "10:17:10.000"));  // traded in the break: its bar time is 10:14
    Feed(quote(25, 5, "10:17:15.000"));
    qvEngine::RefPtr<SMarked> marked = new SMarked;
    node_.AddMarketInfos({marked});
    marked = nullptr;  // nobody keeps it either
    Deliver();
    ASSERT_EQ(observer.seen.size(), 4u);
    const std::vector<const SMarketInfo*> first = observer.seen;
    const int64_t breakMinute = 1709596800 + 10 * 3600 + 14 * 60;
    ASSERT_EQ(observer.kept->BarTime, breakMinute);

    Feed(quote(30, 0, "xx:17:20.000"));  // a bad time: no bar time
    Feed(quote(40, 1, "10:20:00.000"));  // in a session: its own minute
    Feed(quote(41, 2, "10:17:30.000"));
    Deliver();
    ASSERT_EQ(observer.copies.size(), 7u);
    struct SWant {
        int LevelCount;
        int64_t BarTime;
        uint32_t VolumeDelta;
    };
    const SWant want[] = {{0, 0, 5}, {1, 0, 10}, {2, breakMinute, 1}};
    bool reused = false;
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const SMarketInfo& tick = observer.copies[4 + i];
        EXPECT_EQ(tick.Code, "au2412");
        EXPECT_EQ(tick.Type, MARKET_INFO_REALTIME);
        EXPECT_EQ(tick.LevelCount, want[i].LevelCount);
        EXPECT_EQ(tick.BarTime, want[i].BarTime);
        EXPECT_EQ(tick.VolumeDelta, want[i].VolumeDelta);
        EXPECT_EQ(tick.TurnoverDelta, int64_t{want[i].VolumeDelta} * 10);
        for (int k = 0; k < 5; ++k) {
            const bool has = k < want[i].LevelCount;
            EXPECT_EQ(tick.BidPrice[k], has ? 3499 : -1) << k;
            EXPECT_EQ(tick.BidVolume[k], has ? 10 : -1) << k;
            EXPECT_EQ(tick.AskPrice[k], has ? 3501 : -1) << k;
            EXPECT_EQ(tick.AskVolume[k], has ? 20 : -1) << k;
        }
        const SMarketInfo* at = observer.seen[4 + i];
        EXPECT_NE(at, observer.kept.get());
        EXPECT_TRUE(observer.plain[4 + i]);
        reused = reused || std::find(first.begin(), first.end(), at) != first.end();
    }
    EXPECT_TRUE(reused);  // the ticks nobody kept did serve again
    EXPECT_EQ(observer.kept->Volume, 20u);
    EXPECT_EQ(observer.kept->BarTime, breakMinute);
    EXPECT_EQ(observer.kept->LevelCount, 5);
    node_.RemoveRealTimeMarketsObserver(&observer);
}

TEST_F(QuoteNodeTest, AMessageNobodyHandledIsPostedAgainWhileTicksWait) {
    qvEngine::MessageMgr* manager = qvEngine::MessageMgr::Instance();
    manager->UnReg(static_cast<qvEngine::MsgObserver*>(this));
    Feed(Quote(1, 100, 1000));
    Deliver();  // delivered, but nobody took the ticks
    Feed(Quote(1, 110, 1100));
    Deliver();
    EXPECT_EQ(node_.PendingTickCount(), 2u);
    manager->Reg(this, MSG_MARKET_TICK);
    ASSERT_TRUE(qvEngine::MainLoop().RunUntil([&] { return stored_.size() == 2; },
                                              std::chrono::seconds(30)));
    EXPECT_EQ(messages_, 1);
    // Taken: the next tick posts at once again.
    Feed(Quote(1, 120, 1200));
    Deliver();
    EXPECT_EQ(messages_, 2);
    EXPECT_EQ(stored_.size(), 3u);
}

TEST_F(QuoteNodeTest, PendingTicksBeyondTheBoundReplaceTheirCodesOlderOne) {
    qvEngine::MessageMgr::Instance()->UnReg(static_cast<qvEngine::MsgObserver*>(this));
    node_.SetMaxPendingTicks(4);
    // rb2410 (1) and cu2409 (2) in turn, 10 lots and 100 of turnover a tick after the first.
    uint32_t volume[3] = {0, 0, 0};
    for (int k = 0; k < 20; ++k) {
        const uint32_t id = 1 + k % 2;
        volume[id] += 10;
        Feed(Quote(id, volume[id], int64_t{volume[id]} * 10));
    }
    EXPECT_EQ(node_.PendingTickCount(), 4u);
    ConsumePendingTicks(node_);
    EXPECT_EQ(node_.ReplacedTickCount(), 16u);
    ASSERT_EQ(stored_.size(), 4u);
    // Nothing traded is lost: the last tick of each code carries what it replaced.
    std::map<std::string, std::pair<uint32_t, int64_t>> traded;
    for (const auto& tick : stored_) {
        traded[tick->Code].first += tick->VolumeDelta;
        traded[tick->Code].second += tick->TurnoverDelta;
    }
    EXPECT_EQ(traded["rb2410"], (std::pair<uint32_t, int64_t>{90, 900}));
    EXPECT_EQ(traded["cu2409"], (std::pair<uint32_t, int64_t>{90, 900}));
    EXPECT_EQ(stored_[2]->Volume, 100u);  // the newest tick of its code, in its code's place
    EXPECT_EQ(stored_[3]->Volume, 100u);
    // Taken: the list fills again from empty.
    Feed(Quote(1, 110, 1100));
    EXPECT_EQ(node_.PendingTickCount(), 1u);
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
    EXPECT_TRUE(MarketLines().empty());     // a burst is written at the end of the loop's round
    Deliver();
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
    Deliver();
    EXPECT_EQ(MarketLines().back(),
              "\t深度行情\t10:00:00\tx\\x09y\t3500\t总手数:1 买1:3499 卖1:3501");
}

TEST_F(QuoteNodeTest, ABurstOfQuotesIsLoggedInBlocksByTheEndOfTheLoopRound) {
    for (uint32_t k = 1; k <= CTickStore::kLogBatch + 1; ++k) {
        Feed(Quote(1, k, k * 10));
    }
    EXPECT_EQ(MarketLines().size(), CTickStore::kLogBatch);  // a full block is written at once
    Deliver();
    const std::vector<std::string> lines = MarketLines();
    ASSERT_EQ(lines.size(), CTickStore::kLogBatch + 1);
    EXPECT_EQ(lines.back(), "\t深度行情\t10:00:00.000\trb2410\t3500\t总手数:65 买1:3499 卖1:3501");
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

TEST_F(QuoteNodeTest, QuotesBeforeTheTradingSignalsGetTheirMinutesOnceTheyCome) {
    TradingSigParam none;
    none.Code = CMD_TRADING_SIGNALS;
    node_.Update(&none);
    const int64_t day = 1709596800;  // 2024-03-05
    Feed(Quote(3, 10, 100, "14:58:00.000"));
    Feed(Quote(3, 20, 200, "15:02:00.000"));
    Deliver();
    ASSERT_EQ(stored_.size(), 2u);
    EXPECT_EQ(stored_[1]->BarTime, 0);  // no sessions known yet

    TradingSigParam signals;
    signals.Code = CMD_TRADING_SIGNALS;
    signals.Signals["au"] = {{0, 13 * 3600 + 1800}, {3, 15 * 3600}};
    node_.Update(&signals);
    Feed(Quote(3, 30, 300, "15:02:30.000"));
    Deliver();
    ASSERT_EQ(stored_.size(), 3u);
    EXPECT_EQ(stored_[2]->BarTime, day + 14 * 3600 + 59 * 60);
}

// A minute already placed inside a session is placed again once the sessions change: a tick of it
// may then lie before a session (its first minute) or inside one (its own).
TEST_F(QuoteNodeTest, MinutesArePlacedAgainAfterTheSessionsChange) {
    const int64_t day = 1709596800;  // 2024-03-05
    auto sessions = [&](int open) {
        TradingSigParam signals;
        signals.Code = CMD_TRADING_SIGNALS;
        signals.Signals["au"] = {{0, open}, {3, 15 * 3600}};
        node_.Update(&signals);
    };
    // 10:40 lies in the second of the day's sessions (10:30-11:30).
    Feed(Quote(3, 10, 100, "10:40:00.000"));
    Feed(Quote(3, 20, 200, "10:40:10.000"));  // its own minute
    sessions(10 * 3600 + 41 * 60);
    Feed(Quote(3, 30, 300, "10:40:40.000"));  // now the minute before the session opens
    sessions(9 * 3600);
    Feed(Quote(3, 40, 400, "10:40:50.000"));  // inside again
    Deliver();
    std::vector<int64_t> bars;
    for (const auto& tick : stored_) {
        bars.push_back(tick->BarTime);
    }
    EXPECT_EQ(bars, (std::vector<int64_t>{0, 0, day + 10 * 3600 + 41 * 60, 0}));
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
        if (day != 0 && day < b.TradingDay) {
            return {false, 0, 0};
        }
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
    const DecoderState::Map& Bases() const { return bases_; }

private:
    DecoderState::Map bases_;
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
            if (roll < 4) {
                // A day change, now and then to day 0 or back to the day before (a late tick).
                day = roll == 0 ? 0 : (roll == 1 && day > 1 ? day - 1 : day + 1);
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
            EXPECT_EQ(bases_.at(code).Volume, base.Volume) << code;
            EXPECT_EQ(bases_.at(code).Turnover, base.Turnover) << code;
            EXPECT_EQ(bases_.at(code).TradingDay, base.TradingDay) << code;
        }
    }
}

}  // namespace
}  // namespace market::test
