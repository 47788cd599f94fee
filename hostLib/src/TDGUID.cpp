#include "hostLib/TDGUID.h"

#include <atomic>
#include <limits>

namespace hostLib {

namespace {

std::atomic<uint64_t>& NextValue() {
    static std::atomic<uint64_t> next{1};
    return next;
}

}  // namespace

TDGUID::TDGUID(uint64_t value) : value_(value != 0 ? value : NextValue().fetch_add(1)) {}

TDGUID::~TDGUID() = default;

void TDGUID::FormatString(std::string& out) const {
    out = std::to_string(value_);
}

std::string TDGUID::ToString() const {
    return std::to_string(value_);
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
    return value != 0 && value < NextValue().load();
}

Json::Value GuidValue(RawPtr<TDGUID> guid) {
    return guid ? Json::Value(guid->ToString()) : Json::Value("");
}

}  // namespace hostLib
