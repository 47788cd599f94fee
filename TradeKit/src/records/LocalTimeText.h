// The "%Y-%m-%d %H:%M:%S" text of a time in the computer's local time, as the order and fill lists
// show creation and trade times.
#pragma once

#include <cstdint>
#include <string>

namespace tradeKit::records {

// out := the text of the unsigned count of seconds (written in place: the getters convert many
// records into reused ones).
//
// The zone's offset is kept per quarter hour of UTC, once the zone was asked at both ends of the
// quarter and gave the same offset there (real zones change their offset days apart): the times of
// a list of orders mostly fall into a few quarters, and a zone look-up costs several times the
// rest of an order's conversion. A zone set anew (tzset) drops what was kept.
void LocalTimeText(uint32_t seconds, std::string& out);

}  // namespace tradeKit::records
