#include "MarketFacts.h"

#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/qvCore.h"

namespace qvEngine::market {

namespace {

qvMarket* Node() {
    return qvGetNode<qvMarket>(NODE_MARKET);
}

}  // namespace

int ExchangeUnit(const std::string& code) {
    qvMarket* node = Node();
    return node ? node->GetExchangeUnit(code) : 0;
}

int PriceDotCount(const std::string& code) {
    qvMarket* node = Node();
    return node ? node->GetPriceDotCount(code) : -1;
}

int PriceDotCount(const std::string& instrument, const std::string& product) {
    const int decimals = PriceDotCount(instrument);
    return decimals < 0 ? PriceDotCount(product) : decimals;
}

int ExchangeNo(const std::string& code) {
    qvMarket* node = Node();
    return node ? node->GetExchangeNo(code) : 0;
}

bool IsDomestic(const std::string& code) {
    qvMarket* node = Node();
    return node && node->IsDomesticExchange(code) != 0;
}

bool IsUndistinguished(const std::string& code) {
    qvMarket* node = Node();
    return node && node->IsDomesticExchange(code) == 0 && node->GetInstrument(code) != nullptr;
}

}  // namespace qvEngine::market
