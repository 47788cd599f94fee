// Alike log lines in a flood: a few per window, the rest counted and told once the window is over.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qvEngine/Dir.h"
#include "qvEngine/Log.h"
#include "qvEngine/RepeatLimit.h"

using qvEngine::CRepeatLimit;

namespace {

TEST(RepeatLimitTest, AFewLinesPerWindowThenOneCountOfTheRest) {
    // Two a window of 100 ms; arrivals of kind "a" (and one "b") at these times.
    struct SArrival {
        const char* Kind;
        uint64_t AtMs;
        bool Write;
        uint64_t HeldBack;  // told before this line
    };
    const SArrival arrivals[] = {
        {"a", 1000, true, 0},  {"a", 1001, true, 0},  {"a", 1002, false, 0},
        {"b", 1003, true, 0},  // another kind is not held back by a's flood
        {"a", 1050, false, 0}, {"a", 1099, false, 0}, {"a", 1100, true, 3},
        {"a", 1150, true, 0},  {"a", 1160, false, 0}, {"a", 5000, true, 1},
        {"a", 5001, true, 0},  {"a", 5002, false, 0},
    };
    CRepeatLimit limit(2, 100);
    for (const SArrival& a : arrivals) {
        SCOPED_TRACE(a.AtMs);
        const CRepeatLimit::STake take = limit.Take(a.Kind, a.AtMs);
        EXPECT_EQ(take.Write, a.Write);
        EXPECT_EQ(take.HeldBack, a.HeldBack);
    }
    // The last one held back is owed until its window is over, then told once.
    EXPECT_TRUE(limit.TakeOverdue(5099).empty());
    using Owed = std::vector<std::pair<std::string, uint64_t>>;
    EXPECT_EQ(limit.TakeOverdue(5100), (Owed{{"a", 1}}));
    EXPECT_TRUE(limit.TakeOverdue(9000).empty());
    EXPECT_EQ(limit.Take("a", 9000).HeldBack, 0u);
}

TEST(RepeatLimitTest, AFloodOfOneKindLeavesEveryOtherLineInTheLog) {
    // Below the run's own data folder (ctest gives one), else the temporary folder.
    const char* home = std::getenv("XDG_DATA_HOME");
    std::string folder = std::string(home != nullptr ? home : "/tmp") + "/repeat_limit_XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    {
        qvEngine::CDayLog log("", false, folder);
        for (int i = 0; i < 20000; ++i) {
            log.ErrorRepeated("[Test] [flood]", "[Test] [flood " + std::to_string(i) + "]");
            if (i % 100 == 0) {
                log.Report("other %d", i);
            }
        }
        std::ifstream in(log.Path());
        std::string line;
        int flood = 0;
        int other = 0;
        while (std::getline(in, line)) {
            flood += line.find("[Test] [flood ") != std::string::npos ? 1 : 0;
            other += line.find("other ") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(other, 200);
        // A few a second, however long the loop took.
        EXPECT_GE(flood, 1);
        EXPECT_LT(flood, 2000);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
