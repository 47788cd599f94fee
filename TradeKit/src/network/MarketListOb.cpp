#include "MarketListOb.h"

#include <string>
#include <vector>

#include "../nodes/Nodes.h"
#include "TradeKit/NetStatus.h"
#include "TradeKit/OrderEntry.h"
#include "qvEngine/Log.h"
#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/session/CommandTypes.h"

namespace tradeKit {
namespace {

constexpr int kMarketNodesCode = 1010;

}  // namespace

void MarketListOb::Fetch(IServerConnectTestListener* listener) {
    auto* request = new MarketListOb(listener);
    const qvEngine::RefPtr<qvEngine::RefBridge> alive(request->bridge());
    if (listener != nullptr) {
        listener->addObserver(request);
    }
    qvMarket* market = MarketNode("FetchMarketServerList");
    if (market != nullptr && market->QueryMarketNodes(request) == CMD_RET_SENT) {
        return;
    }
    qvEngine::CLog::instance()->Report("[TradeKit ] [行情服务器列表请求未发出]");
    // An answer given during the call has deleted it already.
    delete alive->target();
}

void MarketListOb::Update(qvEngine::SBasicFeedback& feedback) {
    if (feedback.code != kMarketNodesCode) {
        return;
    }
    if (feedback.result == 1) {
        PushErrorPrompt((kMarketListFailedText + feedback.text).c_str());
    } else if (qvNetwork* network = NetworkNode("FetchMarketServerList")) {
        std::vector<SServerAddr> servers;
        for (const ::SServerAddr& known : network->GetServerList()->Market) {
            SServerAddr server;
            server.Host = known.Host;
            server.Port = known.Port;
            servers.push_back(server);
        }
        if (listener_ != nullptr) {
            listener_->OnServerList(servers);
        }
    }
    delete this;
}

}  // namespace tradeKit
