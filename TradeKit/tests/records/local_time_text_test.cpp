#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "LocalTimeText.h"

namespace {

void SetZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
}

std::string Reference(uint32_t seconds) {
    const time_t value = seconds;
    tm fields;
    char text[32];
    if (localtime_r(&value, &fields) == nullptr ||
        strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &fields) == 0) {
        return {};
    }
    return text;
}

// Each zone's offset changes at these instants (UTC): spring and autumn of 2024.
struct Zone {
    const char* name;
    std::vector<uint32_t> changes;
};

TEST(LocalTimeTextTest, MatchesTheZoneAroundEveryOffsetChange) {
    const Zone zones[] = {
        {"UTC", {}},
        {"Asia/Shanghai", {}},
        {"America/New_York", {1710054000, 1730613600}},
        {"Australia/Adelaide", {1712421000, 1728145800}},  // changes at 16:30 UTC
        {"Pacific/Chatham", {1712412000, 1727532000}},     // UTC+12:45 and +13:45
        {"Asia/Kathmandu", {}},                            // UTC+5:45
        // A rule zone whose changes fall inside a quarter hour (at 1:07 UTC).
        {"XST-1XDT,M3.5.0/2:07,M10.5.0/3:07", {1711847220, 1729991220}},
    };
    for (const Zone& zone : zones) {
        SetZone(zone.name);
        std::vector<uint32_t> times = {0, 1700000000, 0xFFFFFFFFu, 0xFFFFFFFFu - 899};
        for (uint32_t change : zone.changes) {
            for (int64_t delta : {-3600, -900, -1, 0, 1, 899, 900, 3600}) {
                times.push_back(static_cast<uint32_t>(change + delta));
            }
        }
        // Forward and back again, so that kept offsets are read as well as made.
        std::vector<uint32_t> walk = times;
        walk.insert(walk.end(), times.rbegin(), times.rend());
        for (uint32_t seconds : walk) {
            std::string text = "earlier text";
            tradeKit::records::LocalTimeText(seconds, text);
            EXPECT_EQ(text, Reference(seconds)) << zone.name << " " << seconds;
        }
    }
}

TEST(LocalTimeTextTest, ANewZoneIsReadAnew) {
    std::string text;
    SetZone("Asia/Shanghai");
    tradeKit::records::LocalTimeText(1700000000, text);
    EXPECT_EQ(text, "2023-11-15 06:13:20");
    SetZone("America/New_York");
    tradeKit::records::LocalTimeText(1700000000, text);
    EXPECT_EQ(text, "2023-11-14 17:13:20");
    SetZone("UTC");
    tradeKit::records::LocalTimeText(1700000001, text);
    EXPECT_EQ(text, "2023-11-14 22:13:21");
}

}  // namespace
