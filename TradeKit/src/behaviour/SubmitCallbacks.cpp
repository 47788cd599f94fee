#include "SubmitCallbacks.h"

#include <string>

#include "TradeKit/OrderEntry.h"
#include "behaviour/TradeRuleCheck.h"
#include "nodes/Nodes.h"
#include "qvEngine/nodes/qvHttpService.h"
#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/nodes/qvTrader.h"
#include "qvEngine/records/RecordLists.h"

namespace tradeKit {
namespace {

// An order that can still fill. A cancelled order is told to the observers before it leaves the
// store: the re-placement of a modification runs then and must not count the order it replaces.
bool IsResting(int status) {
    return status != qvEngine::OS_CANCELLED && status != qvEngine::OS_TRADED &&
           status != qvEngine::OS_INVALID;
}

// The facts as the market and trader nodes hold them now; a missing node knows nothing.
class NodeBehaviourFacts : public BehaviourFacts {
public:
    std::string Variety(const std::string& instrument) override {
        qvMarket* market = MarketNode("behaviour control");
        return market != nullptr ? market->GetVariety(instrument) : std::string();
    }
    int64_t Tick(const std::string& instrument) override {
        qvMarket* market = MarketNode("behaviour control");
        return market != nullptr ? market->GetMinPriceUnit(instrument) : 0;
    }
    int Decimals(const std::string& variety) override {
        qvMarket* market = MarketNode("behaviour control");
        return market != nullptr ? market->GetPriceDotCount(variety) : -1;
    }
    bool HasConditionalOrder(int user, const std::string& instrument) override {
        qvTrader* trader = TraderNode("behaviour control");
        if (trader == nullptr) {
            return false;
        }
        for (const qvEngine::Prefill& prefill : trader->GetPrefills(user)) {
            if (prefill.InstrumentId == instrument) {
                return true;
            }
        }
        return false;
    }
    bool HasOrder(int user, const std::string& instrument) override {
        qvTrader* trader = TraderNode("behaviour control");
        if (trader == nullptr) {
            return false;
        }
        const qvEngine::SubmitInfos& orders = trader->GetSubmitInfos(user);
        for (int i = 0; i < orders.GetCount(); ++i) {
            const qvEngine::SSubmitInfo& order = *orders.GetAt(i);
            if (order.Pos.InstrumentId == instrument && IsResting(order.OrderStatus)) {
                return true;
            }
        }
        return false;
    }
    bool HasPosition(int user, const std::string& instrument) override {
        qvTrader* trader = TraderNode("behaviour control");
        if (trader == nullptr) {
            return false;
        }
        const qvEngine::PositionInfos& positions = trader->GetPositionInfos(user);
        for (int i = 0; i < positions.GetCount(); ++i) {
            if (positions.GetAt(i)->Pos.InstrumentId == instrument) {
                return true;
            }
        }
        return false;
    }
    void KeptLegs(const qvEngine::SSubmitInfo& info,
                  qvEngine::RefPtr<WinlossStrategy>& takeProfit,
                  qvEngine::RefPtr<WinlossStrategy>& stopLoss) override {
        if (qvTrader* trader = TraderNode("behaviour control")) {
            trader->FindWinlossStrategies(info.Initiator, PositionLegsKey{info.Pos, info.Id},
                                          takeProfit, stopLoss);
        }
    }
};

bool CheckSubmitByTradeRule(qvEngine::SSubmitInfo* info) {
    qvHttpService* http = HttpServiceNode("behaviour control");
    if (info == nullptr || http == nullptr) {
        return true;  // no rules are known: as with the rules switched off
    }
    NodeBehaviourFacts facts;
    std::string refusal;
    if (CheckByTradeRule(http->GetTradeRule(), *info, facts, &refusal)) {
        return true;
    }
    PushErrorPrompt(refusal.c_str());
    return false;
}

void RecordSubmitStops(qvEngine::SSubmitInfo* info) {
    qvHttpService* http = HttpServiceNode("behaviour control");
    if (info == nullptr || http == nullptr) {
        return;
    }
    NodeBehaviourFacts facts;
    RecordStops(http->GetTradeRule(), *info, facts);
}

}  // namespace

const SSubmitCallbacks& LibrarySubmitCallbacks() {
    static const SSubmitCallbacks callbacks{&CheckSubmitByTradeRule, &RecordSubmitStops};
    return callbacks;
}

}  // namespace tradeKit
