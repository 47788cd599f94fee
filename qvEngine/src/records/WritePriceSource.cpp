#include "qvEngine/records/WritePriceSource.h"

void WritePriceSource(Json::Value& target, const qvEngine::SExePrice& price) {
    // The keywords are literals: the value points at them instead of copying them.
    const auto levels = [&target](const char* side, int64_t count) {
        target = Json::Value(Json::arrayValue);
        target.append(Json::Value(Json::StaticString(side)));
        target.append(Json::Int64(count));
    };
    switch (price.Kind) {
        case qvEngine::PK_MARKET:
            target = Json::StaticString("last_price");
            break;
        case qvEngine::PK_CHASE:
            levels("ask_bid_price", price.Value);
            break;
        case qvEngine::PK_COUNTERPARTY:
            levels("ask_bid_price", 1);
            break;
        case qvEngine::PK_SAME_SIDE:
            levels("r_ask_bid_price", 1);
            break;
        case qvEngine::PK_LIMIT:
            target = Json::Int64(price.Value);
            break;
        case qvEngine::PK_SAME_SIDE_CHASE:
            levels("r_ask_bid_price", price.Value);
            break;
        default:
            break;
    }
}

bool PriceSourceCanBeWritten(const qvEngine::SExePrice& price) {
    return price.Kind >= qvEngine::PK_MARKET && price.Kind <= qvEngine::PK_SAME_SIDE_CHASE;
}
