#include "MarketFacts.h"

#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/qvCore.h"

namespace qvtrader::market {

namespace {

qvMarket* Node() {
    return qvGetNode<qvMarket>(NODE_MARKET);
}

}  // namespace

int IsDomestic(const std::string& instrument) {
    qvMarket* node = Node();
    return node != nullptr ? node->IsDomesticExchange(instrument) : 0;
}

int ExchangeNo(const std::string& instrument) {
    qvMarket* node = Node();
    return node != nullptr ? node->GetExchangeNo(instrument) : 0;
}

int PriceDotCount(const std::string& instrument) {
    qvMarket* node = Node();
    return node != nullptr ? node->GetPriceDotCount(instrument) : -1;
}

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
