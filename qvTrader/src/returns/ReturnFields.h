// The members of an order or trade return that the client reads, found in one pass over the
// object: a return is read by its check, its order-log line and its record, some sixty look-ups
// that would each search the object's members anew.
#pragma once

#include <json/value.h>

#include <array>
#include <cstddef>

namespace qvtrader {

// In ascending byte order of the member names (the order in which an object holds its members).
enum class EReturnKey : unsigned char {
    kCommission,
    kCondOrderPrice,
    kCondOrderStop,
    kCondOrderType,
    kCondType,
    kContractNo,
    kCurrency,
    kDecInPrice,
    kDirection,
    kDownLevel,
    kDownPrice,
    kEntryContracts,
    kEntryOrderRef,
    kEntryTradeRef,
    kHdsn,
    kHedgeFlag,
    kId,
    kInitiator,
    kInitiatorId,
    kInstrumentId,
    kMac,
    kMargin,
    kOffsetFlag,
    kOrderId,
    kOrderSource,
    kOrderSourceInitiator,
    kOrderStatus,
    kOrderType,
    kPosType,
    kPrice,
    kProductCode,
    kProductId,
    kPublicIp,
    kReason,
    kRequestId,
    kScheduledTime,
    kStopType,
    kTimestamp,
    kUpLevel,
    kUpPrice,
    kVolTotalOriginal,
    kVolTraded,
    kCount,
};

class CReturnFields {
public:
    // Every key stays absent for a body that is no object.
    explicit CReturnFields(const Json::Value& body);

    // The member, or a null value when the return has none.
    const Json::Value& operator[](EReturnKey key) const;
    bool Has(EReturnKey key) const { return values_[Index(key)] != nullptr; }

    const Json::Value& Body() const { return body_; }

private:
    static size_t Index(EReturnKey key) { return static_cast<size_t>(key); }

    const Json::Value& body_;
    std::array<const Json::Value*, static_cast<size_t>(EReturnKey::kCount)> values_{};
};

}  // namespace qvtrader
