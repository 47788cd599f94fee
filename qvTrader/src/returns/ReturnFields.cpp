#include "returns/ReturnFields.h"

#include <algorithm>
#include <string_view>

namespace qvtrader {

namespace {

using namespace std::string_view_literals;

// The names of EReturnKey, in its order.
constexpr std::array kNames = {
    "commission"sv,
    "cond_order_price"sv,
    "cond_order_stop"sv,
    "cond_order_type"sv,
    "cond_type"sv,
    "contract_no"sv,
    "currency"sv,
    "dec_in_price"sv,
    "direction"sv,
    "down_level"sv,
    "down_price"sv,
    "entry_contracts"sv,
    "entry_order_ref"sv,
    "entry_trade_ref"sv,
    "hdsn"sv,
    "hedge_flag"sv,
    "id"sv,
    "initiator"sv,
    "initiator_id"sv,
    "instrument_id"sv,
    "mac"sv,
    "margin"sv,
    "offset_flag"sv,
    "order_id"sv,
    "order_source"sv,
    "order_source_initiator"sv,
    "order_status"sv,
    "order_type"sv,
    "pos_type"sv,
    "price"sv,
    "product_code"sv,
    "product_id"sv,
    "public_ip"sv,
    "reason"sv,
    "request_id"sv,
    "scheduled_time"sv,
    "stop_type"sv,
    "timestamp"sv,
    "up_level"sv,
    "up_price"sv,
    "vol_total_original"sv,
    "vol_traded"sv,
};
static_assert(kNames.size() == static_cast<size_t>(EReturnKey::kCount));
// The walk below merges two sorted sequences: the names must ascend as an object's members do
// (byte by byte, a prefix first).
static_assert(std::is_sorted(kNames.begin(), kNames.end()));
static_assert(std::adjacent_find(kNames.begin(), kNames.end()) == kNames.end());

// What an absent member reads as.
const Json::Value kAbsent;

}  // namespace

CReturnFields::CReturnFields(const Json::Value& body) : body_(body) {
    if (!body.isObject()) {
        return;
    }
    size_t next = 0;  // the first name not yet passed
    const Json::Value::const_iterator last = body.end();
    for (auto it = body.begin(); it != last && next < kNames.size(); ++it) {
        const char* end = nullptr;
        const char* begin = it.memberName(&end);
        const std::string_view member(begin, static_cast<size_t>(end - begin));
        if (member.empty()) {
            continue;  // no key is empty
        }
        // Names are told apart by their first byte mostly: the whole names are compared only
        // when it is the same.
        const auto first = static_cast<unsigned char>(member.front());
        while (next < kNames.size()) {
            const auto nameFirst = static_cast<unsigned char>(kNames[next].front());
            if (nameFirst < first || (nameFirst == first && kNames[next] < member)) {
                ++next;
                continue;
            }
            if (nameFirst == first && kNames[next] == member) {
                values_[next] = &*it;
                ++next;
            }
            break;
        }
    }
}

const Json::Value& CReturnFields::operator[](EReturnKey key) const {
    const Json::Value* value = values_[Index(key)];
    return value != nullptr ? *value : kAbsent;
}

}  // namespace qvtrader
