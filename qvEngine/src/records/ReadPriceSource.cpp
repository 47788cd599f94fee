#include "qvEngine/records/ReadPriceSource.h"

#include "qvEngine/json/JsonRead.h"

namespace JsonRead = qvEngine::JsonRead;

void ReadPriceSource(const Json::Value& value, qvEngine::SExePrice& out) {
    out.Kind = qvEngine::PK_MARKET;
    if (JsonRead::IsInteger(value)) {
        // An integer beyond 64 bits is no price: the leg keeps the market price.
        if (value.isBool() || value.isInt64()) {
            out.SetValue(qvEngine::PK_LIMIT, JsonRead::Int64(value, 0));
        }
        return;
    }
    if (value.isArray()) {
        const bool askBid = JsonRead::String(JsonRead::At(value, 0)) == "ask_bid_price";
        out.SetValue(askBid ? qvEngine::PK_CHASE : qvEngine::PK_SAME_SIDE_CHASE,
                     JsonRead::Int(JsonRead::At(value, 1), 0));
    }
}
