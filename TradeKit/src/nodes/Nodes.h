// The nodes the library calls, looked up afresh on every use. A module that did not load has no
// node: the caller gets null and the event log names the operation that could not run.
#pragma once

#include "qvEngine/CoreNodeType.h"
#include "qvEngine/qvCore.h"

class qvClientBase;
class qvClientMisc;
class qvHttpService;
class qvMarket;
class qvNetwork;
class qvStrategy;
class qvTrader;

namespace tradeKit {

// Writes "[TradeKit ] [模块未加载: <node>, <operation>]" to the event log.
void ReportMissingNode(const char* node, const char* operation);

template <typename Node>
Node* NodeOf(CoreNodeType type, const char* node, const char* operation) {
    Node* found = qvGetNode<Node>(type);
    if (found == nullptr) {
        ReportMissingNode(node, operation);
    }
    return found;
}

qvClientBase* ClientBaseNode(const char* operation);
qvClientMisc* ClientMiscNode(const char* operation);
qvHttpService* HttpServiceNode(const char* operation);
qvMarket* MarketNode(const char* operation);
qvNetwork* NetworkNode(const char* operation);
qvStrategy* StrategyNode(const char* operation);
qvTrader* TraderNode(const char* operation);

}  // namespace tradeKit
