#include "MarketLookups.h"

#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/qvCore.h"

namespace tradeKit::records {

bool IsDomestic(const std::string& code) {
    qvMarket* market = qvGetNode<qvMarket>(NODE_MARKET);
    return market != nullptr && market->IsDomesticExchange(code) != 0;
}

int ExchangeNo(const std::string& code) {
    qvMarket* market = qvGetNode<qvMarket>(NODE_MARKET);
    return market != nullptr ? market->GetExchangeNo(code) : 0;
}

const char* DirectionText(int isSell) {
    return isSell == 1 ? "卖出" : "买入 ";
}

const char* HedgeText(int isHedge) {
    return isHedge != 0 ? "套保" : "投机";
}

}  // namespace tradeKit::records
