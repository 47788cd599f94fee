#include <memory>

#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/qvCore.h"
#include "strategies/StrategyBusiness.h"

namespace tradeKit {
namespace {

std::unique_ptr<StrategyBusiness>& Instance() {
    static std::unique_ptr<StrategyBusiness> business;
    return business;
}

}  // namespace

void CreateStrategyBusiness() {
    if (!Instance()) {
        Instance() = std::make_unique<StrategyBusiness>();
        Instance()->Register();
    }
}

StrategyBusiness* StrategyBusinessIfCreated() {
    return Instance().get();
}

void DestroyStrategyBusiness() {
    if (!Instance()) {
        return;
    }
    if (qvMarket* market = qvGetNode<qvMarket>(NODE_MARKET)) {
        market->RemoveRealTimeMarketsObserver(Instance().get());
    }
    Instance().reset();
}

}  // namespace tradeKit
