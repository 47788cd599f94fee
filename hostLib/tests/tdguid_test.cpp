#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "hostLib/TDGUID.h"
#include "qvEngine/ProgramFolder.h"

namespace {

using hostLib::TDGUID;

TEST(TDGUIDTest, ValuesAreUniqueAndParsedStrictly) {
    TDGUID a;
    TDGUID b;
    EXPECT_GT(a.Value(), 0u);
    EXPECT_NE(a.Value(), b.Value());
    EXPECT_TRUE(TDGUID::Issued(a.Value()));
    EXPECT_FALSE(TDGUID::Issued(b.Value() + 1));
    EXPECT_FALSE(TDGUID::Issued(2001));  // a command code is no identifier of this run
    EXPECT_EQ(TDGUID(77).ToString(), "77");
    std::string text;
    b.FormatString(text);
    uint64_t parsed = 0;
    EXPECT_TRUE(TDGUID::Parse(text, parsed));
    EXPECT_EQ(parsed, b.Value());
    EXPECT_TRUE(TDGUID::Parse("18446744073709551615", parsed));
    for (const char* bad : {"", "0", "01", "-1", "+1", " 1", "1 ", "1a", "18446744073709551616",
                            "99999999999999999999"}) {
        EXPECT_FALSE(TDGUID::Parse(bad, parsed)) << bad;
    }
    EXPECT_EQ(hostLib::GuidValue(&b), Json::Value(text));
}

// The identifiers a run hands out, read from a separate run of the program.
std::vector<uint64_t> IdsOfARun(int count) {
    const std::string command =
        qvEngine::ProgramFolder() + "/print_request_ids " + std::to_string(count);
    std::vector<uint64_t> ids;
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) {
        ADD_FAILURE() << command;
        return ids;
    }
    char line[64];
    while (std::fgets(line, sizeof line, out) != nullptr) {
        uint64_t id = 0;
        std::string text(line);
        text.erase(text.find_last_not_of('\n') + 1);
        EXPECT_TRUE(TDGUID::Parse(text, id)) << text;
        ids.push_back(id);
    }
    EXPECT_EQ(pclose(out), 0);
    return ids;
}

// Orders of an earlier run are loaded at log-in under their identifiers: a later run never hands
// one of them out again.
TEST(TDGUIDTest, SeparateRunsHandOutDisjointIdentifiers) {
    const std::vector<uint64_t> first = IdsOfARun(500);
    const std::vector<uint64_t> second = IdsOfARun(500);
    ASSERT_EQ(first.size(), 500u);
    ASSERT_EQ(second.size(), 500u);
    std::set<uint64_t> all(first.begin(), first.end());
    all.insert(second.begin(), second.end());
    for (int i = 0; i < 500; ++i) {
        TDGUID own;
        all.insert(own.Value());
    }
    EXPECT_EQ(all.size(), 1500u);
    // Positive, and readable as a signed 64-bit number by the servers.
    EXPECT_LT(*all.rbegin(), uint64_t{1} << 62);
    EXPECT_GT(*all.begin(), 0u);
}

// A run started a millisecond or more after another, with any random part, starts above every
// number the earlier one counted to while it handed out fewer than 2^20 - 2^16 a millisecond.
TEST(TDGUIDTest, RunStartsOfLaterRunsLieAboveTheCountOfEarlierOnes) {
    constexpr uint64_t kNow = 1'790'000'000'000;  // ms, in 2026
    constexpr uint64_t kRoom = (uint64_t{1} << TDGUID::kRunCountBits) - TDGUID::kRunRandomMask - 1;
    struct Case {
        uint64_t laterByMs;
        uint32_t earlierRandom, laterRandom;
    };
    const Case cases[] = {{1, 0xFFFF, 0}, {1, 0, 0}, {2, 0xFFFF, 0}, {1000, 0x1234, 0xFFFFFFFF}};
    for (const Case& c : cases) {
        const uint64_t earlier = TDGUID::RunStart(kNow, c.earlierRandom);
        const uint64_t later = TDGUID::RunStart(kNow + c.laterByMs, c.laterRandom);
        EXPECT_GT(later, earlier + kRoom * c.laterByMs - 1) << c.laterByMs;
    }
    EXPECT_NE(TDGUID::RunStart(kNow, 1), TDGUID::RunStart(kNow, 2));  // the same millisecond
    EXPECT_EQ(TDGUID::RunStart(0, 0), 1u);
    EXPECT_LT(TDGUID::RunStart(~uint64_t{0}, ~0u), uint64_t{1} << 62);
}

}  // namespace
