#include "Nodes.h"

#include "qvEngine/Log.h"
#include "qvEngine/nodes/qvClientBase.h"
#include "qvEngine/nodes/qvClientMisc.h"
#include "qvEngine/nodes/qvHttpService.h"
#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/nodes/qvStrategy.h"
#include "qvEngine/nodes/qvTrader.h"

namespace tradeKit {

void ReportMissingNode(const char* node, const char* operation) {
    qvEngine::CLog::instance()->Error("[TradeKit ] [模块未加载: %s, %s]", node,
                                      operation != nullptr ? operation : "");
}

qvClientBase* ClientBaseNode(const char* operation) {
    return NodeOf<qvClientBase>(NODE_CLIENT_BASE, "qvClientBase", operation);
}

qvClientMisc* ClientMiscNode(const char* operation) {
    return NodeOf<qvClientMisc>(NODE_CLIENT_MISC, "qvClientMisc", operation);
}

qvHttpService* HttpServiceNode(const char* operation) {
    return NodeOf<qvHttpService>(NODE_HTTP_SERVICE, "qvHttpService", operation);
}

qvMarket* MarketNode(const char* operation) {
    return NodeOf<qvMarket>(NODE_MARKET, "qvMarket", operation);
}

qvNetwork* NetworkNode(const char* operation) {
    return NodeOf<qvNetwork>(NODE_NETWORK, "qvNetwork", operation);
}

qvStrategy* StrategyNode(const char* operation) {
    return NodeOf<qvStrategy>(NODE_STRATEGY, "qvStrategy", operation);
}

qvTrader* TraderNode(const char* operation) {
    return NodeOf<qvTrader>(NODE_TRADER, "qvTrader", operation);
}

}  // namespace tradeKit
