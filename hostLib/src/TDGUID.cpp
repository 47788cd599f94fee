#include "hostLib/TDGUID.h"

#include <atomic>
#include <chrono>
#include <limits>
#include <random>

namespace hostLib {

namespace {

// The first identifier of this run, from the clock and a random part.
uint64_t FirstOfThisRun() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    std::random_device random;
    return TDGUID::RunStart(static_cast<uint64_t>(ms > 0 ? ms : 0), random());
}

uint64_t FirstValue() {
    static const uint64_t first = FirstOfThisRun();
    return first;
}

std::atomic<uint64_t>& NextValue() {
    static std::atomic<uint64_t> next{FirstValue()};
    return next;
}

}  // namespace

uint64_t TDGUID::RunStart(uint64_t unixMs, uint32_t random) {
    // 42 bits of milliseconds (until the year 2109) above 20 bits: the number stays below 2^62,
    // so its text reads as a signed 64-bit number too.
    constexpr uint64_t kMsMask = (uint64_t{1} << 42) - 1;
    const uint64_t start = ((unixMs & kMsMask) << kRunCountBits) | (random & kRunRandomMask);
    return start != 0 ? start : 1;
}

TDGUID::TDGUID(uint64_t value)
    : value_(value != 0 ? value : NextValue().fetch_add(1)), text_(std::to_string(value_)) {}

TDGUID::~TDGUID() = default;

void TDGUID::FormatString(std::string& out) const {
    out = text_;
}

std::string TDGUID::ToString() const {
    return text_;
}

bool TDGUID::Parse(const std::string& text, uint64_t& value) {
    if (text.empty() || text.size() > 20 || text[0] < '1' || text[0] > '9') {
        return false;
    }
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        if (v > (std::numeric_limits<uint64_t>::max() - digit) / 10) {
            return false;
        }
        v = v * 10 + digit;
    }
    value = v;
    return true;
}

bool TDGUID::Issued(uint64_t value) {
    return value >= FirstValue() && value < NextValue().load();
}

uint64_t TDGUID::IssuedCount() {
    return NextValue().load() - FirstValue();
}

Json::Value GuidValue(RawPtr<TDGUID> guid) {
    return guid ? Json::Value(guid->ToString()) : Json::Value("");
}

}  // namespace hostLib
