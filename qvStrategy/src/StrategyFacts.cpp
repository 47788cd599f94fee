#include "StrategyFacts.h"

#include "hostLib/Currency.h"
#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/qvCore.h"

namespace qvstrategy {

namespace {

qvMarket* Market() {
    return qvGetNode<qvMarket>(NODE_MARKET);
}

}  // namespace

int PriceDecimals(const std::string& instrument) {
    qvMarket* market = Market();
    return market != nullptr ? market->GetPriceDotCount(instrument) : -1;
}

std::string InstrumentCode(int marketId) {
    qvMarket* market = Market();
    return market != nullptr ? market->GetInstrumentCode(marketId) : std::string();
}

std::string CurrencyText(const std::string& instrument) {
    qvMarket* market = Market();
    return market != nullptr ? g_CurrencyLocal2Server(market->GetCurrency(instrument))
                             : std::string();
}

}  // namespace qvstrategy
