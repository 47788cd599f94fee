// A hand-computed table of minute and day bars, checked against a K-line series field by field.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <utility>

#include "qvEngine/nodes/IKLineData.h"

namespace market::test {

struct SBarRow {
    uint32_t index;
    int64_t time;
    uint32_t day;
    int64_t open, high, low, close, volume, turnover, avg;
};

// The series holds exactly these minute and day bars, at their indexes.
inline void ExpectBars(IKLineData& s,
                       std::span<const SBarRow> minutes,
                       std::span<const SBarRow> days) {
    for (const auto& [table, get] :
         {std::pair{minutes, &IKLineData::GetMinBar}, std::pair{days, &IKLineData::GetDayBar}}) {
        for (const SBarRow& e : table) {
            SCOPED_TRACE(e.index);
            const SKLineBar& b = *(s.*get)(e.index);
            EXPECT_EQ(b.Time, e.time);
            EXPECT_EQ(b.TradingDay, e.day);
            EXPECT_EQ(b.Open, e.open);
            EXPECT_EQ(b.High, e.high);
            EXPECT_EQ(b.Low, e.low);
            EXPECT_EQ(b.Close, e.close);
            EXPECT_EQ(b.Volume, e.volume);
            EXPECT_EQ(b.Turnover, e.turnover);
            EXPECT_EQ(b.AvgPrice, e.avg);
        }
    }
}

}  // namespace market::test
