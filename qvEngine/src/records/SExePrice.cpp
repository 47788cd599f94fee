#include "qvEngine/records/SExePrice.h"

#include "qvEngine/records/PriceMath.h"

namespace qvEngine {

namespace {

// "(2档)": the level count is printed whole, all 64 bits of it.
std::string Levels(int64_t value) {
    return "(" + std::to_string(value) + "档)";
}

}  // namespace

std::string SExePrice::Description(int decimals) const {
    switch (Kind) {
        case PK_MARKET:
            return "市价";
        case PK_CHASE:
            return "追价" + Levels(Value);
        case PK_SAME_SIDE_CHASE:
            return "同向追价" + Levels(Value);
        case PK_COUNTERPARTY:
            return "对手价";
        case PK_SAME_SIDE:
            return "同向买卖价";
        default:
            return "限价(" + FormatPrice(decimals, Value) + ")";
    }
}

}  // namespace qvEngine
