#include "orders/OrderDesk.h"

#include <chrono>

#include "nodes/Nodes.h"
#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/nodes/qvTime.h"
#include "qvEngine/nodes/qvTrader.h"
#include "qvEngine/session/CommandTypes.h"

namespace tradeKit {

OrderDesk::~OrderDesk() = default;

int64_t OrderDesk::LastPrice(const std::string& code) {
    qvMarket* market = MarketNode("GetLastPrice");
    return market != nullptr ? market->GetLastPrice(code) : 0;
}

namespace {

class NodeOrderDesk final : public OrderDesk {
public:
    int InvestorId() override {
        qvNetwork* network = NetworkNode("InvestorId");
        SMandatoryInfo* info = network != nullptr ? network->GetMandatoryInfo() : nullptr;
        return info != nullptr ? info->InvestorId : 0;
    }
    uint32_t ServerTime() override {
        qvTime* time = NodeOf<qvTime>(NODE_TIME, "qvTime", "GetServerTime");
        return time != nullptr ? time->GetServerTime() : 0;
    }
    uint32_t TickCount() override {
        // Milliseconds of a monotonic clock, wrapping as a 32-bit tick does.
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    }

    int IsDomesticExchange(const std::string& code) override {
        qvMarket* market = MarketNode("IsDomesticExchange");
        return market != nullptr ? market->IsDomesticExchange(code) : 0;
    }
    int Currency(const std::string& code) override {
        qvMarket* market = MarketNode("GetCurrency");
        return market != nullptr ? market->GetCurrency(code) : 0;
    }
    int ExchangeUnit(const std::string& code) override {
        qvMarket* market = MarketNode("GetExchangeUnit");
        return market != nullptr ? market->GetExchangeUnit(code) : 0;
    }
    int PriceDotCount(const std::string& code) override {
        qvMarket* market = MarketNode("GetPriceDotCount");
        return market != nullptr ? market->GetPriceDotCount(code) : 0;
    }
    int64_t MinPriceUnit(const std::string& code) override {
        qvMarket* market = MarketNode("GetMinPriceUnit");
        return market != nullptr ? market->GetMinPriceUnit(code) : 0;
    }

    int SubmitOperate(qvEngine::SSubmitInfo* info, qvEngine::IObserver* observer) override {
        qvTrader* trader = TraderNode("SubmitOperate");
        return trader != nullptr ? trader->SubmitOperate(info, observer) : CMD_RET_DISCONNECTED;
    }
    qvEngine::SSubmitInfo* FindSubmitInfo(int user, const std::string& requestId) override {
        qvTrader* trader = TraderNode("FindSubmitInfo");
        return trader != nullptr ? trader->FindSubmitInfo(user, requestId) : nullptr;
    }
    qvEngine::SubmitInfos* SubmitInfosOf(int user) override {
        qvTrader* trader = TraderNode("GetSubmitInfos");
        return trader != nullptr ? &trader->GetSubmitInfos(user) : nullptr;
    }
    qvEngine::SPositionInfo* FindPositionInfo(int user, const qvEngine::SPos& pos) override {
        qvTrader* trader = TraderNode("FindPositionInfo");
        return trader != nullptr ? trader->FindPositionInfo(user, pos) : nullptr;
    }
    SCapitalParam* FindCapital(int user, int currency) override {
        qvTrader* trader = TraderNode("FindCapital");
        return trader != nullptr ? trader->FindCapital(user, currency) : nullptr;
    }
    double ExchangeRate(int user, int currency) override {
        qvTrader* trader = TraderNode("GetExchangeRate");
        return trader != nullptr ? trader->GetExchangeRate(user, currency) : 1.0;
    }
    std::pair<double, double> MarginRate(int user, const std::string& code, int kind) override {
        qvTrader* trader = TraderNode("GetMarginRate");
        return trader != nullptr ? trader->GetMarginRate(user, code, kind)
                                 : std::pair<double, double>{0.0, 0.0};
    }
    void AddTradeSyncObserver(qvEngine::ITradeSyncObserver* observer, unsigned kinds) override {
        qvTrader* trader = TraderNode("AddTradeSyncObserver");
        if (trader != nullptr) {
            trader->AddTradeSyncObserver(observer, kinds);
        }
    }
};

OrderDesk* g_testDesk = nullptr;

}  // namespace

OrderDesk& TheOrderDesk() {
    if (g_testDesk != nullptr) {
        return *g_testDesk;
    }
    static NodeOrderDesk desk;
    return desk;
}

void SetOrderDeskForTest(OrderDesk* desk) {
    g_testDesk = desk;
}

}  // namespace tradeKit
