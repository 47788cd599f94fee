#include "MarketFacts.h"

#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/qvCore.h"

namespace qvtrader::market {

namespace {

qvMarket* Node() {
    return qvGetNode<qvMarket>(NODE_MARKET);
}

}  // namespace

void VarietyAndMonth(const std::string& instrument, std::string& product, int& month) {
    month = 0;
    if (qvMarket* node = Node()) {
        node->GetVarietyAndMonth(instrument, product, month);
    }
}

int IsDomesticExchange(const std::string& instrument) {
    qvMarket* node = Node();
    return node != nullptr ? node->IsDomesticExchange(instrument) : 0;
}

}  // namespace qvtrader::market
