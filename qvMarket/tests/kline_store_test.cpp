// The two-sided bar store and the minute store with its day index, checked step by step against
// ordered-map models, and the index cases a chart relies on.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <random>

#include "BarStoreCentre.h"
#include "kline/BarStore.h"
#include "kline/KMin.h"

namespace market {
namespace {

bool SameBar(const SKLineBar& a, const SKLineBar& b) {
    return a.Time == b.Time && a.TradingDay == b.TradingDay && a.Open == b.Open &&
           a.Close == b.Close && a.High == b.High && a.Low == b.Low && a.AvgPrice == b.AvgPrice &&
           a.Volume == b.Volume && a.Turnover == b.Turnover;
}

SKLineBar Bar(int64_t time, uint32_t day, int64_t price, int64_t volume = 1) {
    SKLineBar b;
    b.Time = time;
    b.TradingDay = day;
    b.Open = b.Close = b.High = b.Low = price;
    b.Volume = volume;
    b.Turnover = volume * 10;
    return b;
}

// The model's view of the indexes: the store holds (before_first, last], newest first.
struct IndexModel {
    uint32_t before_first = C;
    uint32_t last = C;

    // A bar placed among `size` bars with `newer` bars newer than it.
    void Place(size_t newer, size_t size) {
        if (size == 0) {
            return;  // the caller sets the first bar's side
        }
        if (newer == 0) {
            --before_first;
        } else if (newer == size) {
            ++last;
        } else if (before_first + 1 + newer <= C) {
            --before_first;  // inserted on the lower side: the newer bars move down
        } else {
            ++last;  // upper side: the older bars move up
        }
    }
};

// Checks the store against a model ordered oldest to newest (iterated newest first).
template <typename Model>
void ExpectStore(const CBarStore& store, const Model& model, const IndexModel& idx) {
    ASSERT_EQ(store.Size(), model.size());
    ASSERT_EQ(store.BeforeFirst(), idx.before_first);
    ASSERT_EQ(store.Last(), idx.last);
    uint32_t index = idx.before_first + 1;
    for (auto it = model.rbegin(); it != model.rend(); ++it, ++index) {
        const SKLineBar* held = store.At(index);
        ASSERT_NE(held, nullptr) << index;
        ASSERT_TRUE(SameBar(*held, it->second)) << "index " << index;
    }
    EXPECT_EQ(store.At(idx.before_first), nullptr);
    EXPECT_EQ(store.At(idx.last + 1), nullptr);
}

// Random pushes at both ends, inserts in the middle and replacements (merged and not) of a
// minute store, checked after every step: every bar at its index, and per trading day the
// highest and lowest index of its bars.
TEST(KMinProperty, MatchesAnOrderedMapModel) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        KMin kmin;
        std::map<int64_t, SKLineBar> model;  // by minute
        IndexModel idx;
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        for (int step = 0; step < 1500; ++step) {
            // Trading days of an hour each, so that a day holds bars on both sides of the centre
            // and inserts move day entries.
            int64_t minute;
            const int op = model.empty() ? 0 : pick(4);
            if (op == 0 && model.empty()) {
                minute = 100000;
            } else if (op == 0) {
                minute = model.rbegin()->first + 1 + pick(5);
            } else if (op == 1) {
                minute = model.begin()->first - 1 - pick(5);
            } else if (op == 2) {
                minute = model.begin()->first +
                         pick(static_cast<int>(model.rbegin()->first - model.begin()->first) + 1);
            } else {
                auto it = model.begin();
                std::advance(it, pick(static_cast<int>(model.size())));
                minute = it->first;
            }
            const bool merge = pick(2) == 0;
            SKLineBar b =
                Bar(minute * 60, static_cast<uint32_t>(minute / 60), 100 + pick(50), 1 + pick(9));
            SCOPED_TRACE(::testing::Message()
                         << "step " << step << " minute " << minute << " merge " << merge);

            auto held = model.find(minute);
            if (held != model.end()) {
                if (merge) {
                    SKLineBar m = b;
                    m.Open = held->second.Open;
                    m.High = std::max(held->second.High, b.High);
                    m.Low = std::min(held->second.Low, b.Low);
                    m.Volume += held->second.Volume;
                    m.Turnover += held->second.Turnover;
                    held->second = m;
                } else {
                    held->second = b;
                }
            } else if (model.empty()) {
                // A live tick starts the store at the centre, a loaded page just above it.
                if (merge) {
                    --idx.before_first;
                } else {
                    ++idx.last;
                }
                model[minute] = b;
            } else {
                const auto newer =
                    static_cast<size_t>(std::distance(model.upper_bound(minute), model.end()));
                idx.Place(newer, model.size());
                model[minute] = b;
            }
            const uint32_t used = kmin.Add(b, merge);
            const auto expected_newer =
                static_cast<size_t>(std::distance(model.upper_bound(minute), model.end()));
            ASSERT_EQ(used, idx.before_first + 1 + expected_newer);
            ASSERT_NO_FATAL_FAILURE(ExpectStore(kmin.Store(), model, idx));

            std::map<uint32_t, SDayRange> days;
            uint32_t index = idx.before_first + 1;
            for (auto it = model.rbegin(); it != model.rend(); ++it, ++index) {
                SDayRange& r = days[it->second.TradingDay];
                r.Lowest = r.Lowest == 0 ? index : r.Lowest;  // the newest comes first
                r.Highest = index;
            }
            ASSERT_EQ(kmin.Days().size(), days.size());
            for (const auto& [day, r] : days) {
                ASSERT_EQ(kmin.Day(day).Highest, r.Highest) << "day " << day;
                ASSERT_EQ(kmin.Day(day).Lowest, r.Lowest) << "day " << day;
            }
        }
        EXPECT_GT(idx.last, C);  // both sides were used
        EXPECT_LT(idx.before_first, C);
    }
}

// Day bars by trading day: a stored day is overwritten in place, any other lands in order, at an
// end or between stored days on either side of the centre.
TEST(BarStoreProperty, UpsertMatchesAnOrderedMapModel) {
    for (unsigned seed : {7u, 8u, 9u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        CBarStore store;
        std::map<uint32_t, SKLineBar> model;  // by trading day
        IndexModel idx;
        for (int step = 0; step < 1500; ++step) {
            const auto day = static_cast<uint32_t>(20000000 + rng() % 3000);
            SKLineBar b = Bar(day * 10LL, day, 1 + rng() % 1000);
            SCOPED_TRACE(::testing::Message() << "step " << step << " day " << day);
            if (model.count(day) == 0) {
                if (model.empty()) {
                    --idx.before_first;
                } else {
                    idx.Place(
                        static_cast<size_t>(std::distance(model.upper_bound(day), model.end())),
                        model.size());
                }
            }
            model[day] = b;
            const uint32_t used = store.Upsert(b);
            ASSERT_EQ(used, idx.before_first + 1 +
                                static_cast<uint32_t>(
                                    std::distance(model.upper_bound(day), model.end())));
            ASSERT_NO_FATAL_FAILURE(ExpectStore(store, model, idx));
        }
    }
}

TEST(BarStore, IndexesOfTheFirstBarsAndOfInsertions) {
    KMin ticks;  // live ticks
    EXPECT_EQ(ticks.Add(Bar(600, 1, 10), true), C);
    EXPECT_EQ(ticks.Add(Bar(660, 1, 10), true), C - 1);

    KMin page;  // a loaded page
    EXPECT_EQ(page.Add(Bar(600, 1, 10), false), C + 1);
    EXPECT_EQ(page.Add(Bar(660, 1, 10), false), C);
    EXPECT_EQ(page.Add(Bar(540, 1, 10), false), C + 2);

    // Lower side: minutes 10, 12, 14 at C, C-1, C-2; minute 11 of a new day goes between
    // 10 and 12, at C-1, moving 12 and 14 (and their day's entry) down by one.
    KMin lower;
    lower.Add(Bar(600, 1, 10), true);
    lower.Add(Bar(720, 2, 12), true);
    lower.Add(Bar(840, 2, 14), true);
    EXPECT_EQ(lower.Add(Bar(660, 3, 11), true), C - 1);
    EXPECT_EQ(lower.Store().At(C - 2)->Time, 720);
    EXPECT_EQ(lower.Store().At(C - 3)->Time, 840);
    EXPECT_EQ(lower.Day(2).Highest, C - 2);
    EXPECT_EQ(lower.Day(2).Lowest, C - 3);
    EXPECT_EQ(lower.Day(3).Highest, C - 1);
    EXPECT_EQ(lower.Day(3).Lowest, C - 1);
    EXPECT_EQ(lower.Day(1).Highest, C);

    // Upper side: a page at C+1, C+2, C+3 (minutes 14, 12, 10); minute 11 goes to C+3 and the
    // older bar moves up.
    KMin upper;
    upper.Add(Bar(840, 2, 14), false);
    upper.Add(Bar(720, 2, 12), false);
    upper.Add(Bar(600, 1, 10), false);
    EXPECT_EQ(upper.Add(Bar(660, 3, 11), false), C + 3);
    EXPECT_EQ(upper.Store().At(C + 4)->Time, 600);
    EXPECT_EQ(upper.Day(1).Highest, C + 4);
    EXPECT_EQ(upper.Day(3).Highest, C + 3);
    EXPECT_EQ(upper.Day(3).Lowest, C + 3);
}

TEST(BarStore, RefusesIndexZeroAndOutOfRangeInsertions) {
    CBarStore store(2);  // a tiny centre: the lower side holds the indexes 2 and 1 only
    EXPECT_EQ(store.PushNewer(Bar(1, 1, 1)), 2u);
    EXPECT_EQ(store.PushNewer(Bar(2, 1, 1)), 1u);
    EXPECT_EQ(store.PushNewer(Bar(3, 1, 1)), 0u);
    EXPECT_EQ(store.InsertAt(2, Bar(3, 1, 1)), 0u);  // would need index 0 too
    EXPECT_EQ(store.Size(), 2u);
    EXPECT_EQ(store.InsertAt(1, Bar(3, 1, 1)), 0u);  // not above BeforeFirst (0)
    EXPECT_EQ(store.InsertAt(3, Bar(3, 1, 1)), 0u);  // above Last
    EXPECT_EQ(store.PushOlder(Bar(0, 1, 1)), 3u);
    EXPECT_EQ(store.InsertAt(3, Bar(0, 1, 5)), 3u);  // upper side still has room
    EXPECT_EQ(store.At(4)->Time, 0);
    EXPECT_EQ(store.At(3)->Open, 5);

    KMin kmin(1);
    EXPECT_EQ(kmin.Add(Bar(60, 1, 1), true), 1u);
    EXPECT_EQ(kmin.Add(Bar(120, 1, 1), true), 0u);  // dropped: no index left, no day entry
    EXPECT_EQ(kmin.Day(1).Lowest, 1u);

    store.Clear();
    EXPECT_TRUE(store.Empty());
    EXPECT_EQ(store.FirstIndex(), 0u);
    EXPECT_EQ(store.LastIndex(), 0u);
    EXPECT_EQ(store.At(2), nullptr);
}

}  // namespace
}  // namespace market
