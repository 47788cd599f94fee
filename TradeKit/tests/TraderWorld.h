// The trader node's code with fake network and market nodes, for the library's read-side tests;
// the logged-in user is kWorldUser.
#pragma once

#include <string>
#include <vector>

#include "FakeMarketNode.h"
#include "FakeNetworkNode.h"
#include "qvEngine/qvCore.h"
#include "qvTraderImpl.h"

namespace tradekit_test {

inline constexpr int kWorldUser = 7;

struct World {
    qvCore core;
    qvTraderImpl trader;
    FakeNetworkNode network;
    FakeMarketNode market;

    World() {
        network.info.InvestorId = kWorldUser;
        core.AddNode(NODE_TRADER, &trader);
        core.AddNode(NODE_NETWORK, &network);
        core.AddNode(NODE_MARKET, &market);
    }
    ~World() {
        core.RemoveNode(&market);
        core.RemoveNode(&network);
        core.RemoveNode(&trader);
    }

    SCapitalParam& Capital(int currency) {
        qvEngine::RefPtr<SCapitalParam>& slot =
            trader.GetCapitalMap()[kWorldUser].Capitals[currency];
        slot = new SCapitalParam();
        return *slot;
    }
    qvEngine::SSubmitInfo& AddOrder(const char* id, int op, int status) {
        auto* info = new qvEngine::SSubmitInfo();
        info->RequestId = id;
        info->Pos = qvEngine::SPos("cu2409", qvEngine::TD_BUY);
        info->OffsetFlag = op;
        info->OrderStatus = status;
        trader.GetSubmitInfos(kWorldUser).Append(info);
        return *info;
    }
    // A position of the user with one lot of `volume` per order id (none: no lots).
    void AddPosition(const qvEngine::SPos& pos,
                     const std::vector<std::string>& orderIds,
                     uint32_t volume) {
        qvEngine::RefPtr<qvEngine::SPositionInfo> position = new qvEngine::SPositionInfo(pos);
        for (const std::string& id : orderIds) {
            qvEngine::SPositionInfo::Detail lot;
            lot.OrderId = id;
            lot.Volume = volume;
            lot.Price = 3500;
            position->Open(lot);
        }
        trader.GetPositionInfos(kWorldUser).Add(position.get());
    }
};

}  // namespace tradekit_test
