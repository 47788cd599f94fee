// The logged-in user's positions, orders, fills and fee rates, converted from the trader node's
// stores on every call.
#include <cctype>

#include "TradeKit/TradeData.h"
#include "data/LoggedInUser.h"
#include "hostLib/Currency.h"
#include "nodes/Nodes.h"
#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/nodes/qvTrader.h"
#include "qvEngine/records/TradeEnums.h"
#include "records/RecordConversions.h"

namespace tradeKit {

namespace {

bool IsWorkingOrder(const qvEngine::SSubmitInfo& info) {
    if (info.OffsetFlag != qvEngine::OP_OPEN && info.OffsetFlag != qvEngine::OP_CLOSE) {
        return false;
    }
    switch (info.OrderStatus) {
        case qvEngine::OS_SUBMITTED:
        case qvEngine::OS_REPORTED:
        case qvEngine::OS_PENDING:
        case qvEngine::OS_PART_TRADED:
        case qvEngine::OS_PROCESSING:
            return true;
        default:
            return false;
    }
}

std::string Lowered(std::string code) {
    for (char& c : code) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return code;
}

// The variety's rate row and the month of the instrument; the lower-case spelling first, then the
// code as given (the market node keys instruments by the servers' spelling).
const CommissionUnits* CommissionRow(const CommissionTmpl& tmpl,
                                     const std::string& instrument,
                                     int& month) {
    qvMarket* market = MarketNode("GetInstrument_Commission");
    if (market == nullptr) {
        return nullptr;
    }
    const std::string lowered = Lowered(instrument);
    for (const std::string* code : {&lowered, &instrument}) {
        std::string variety;
        month = 0;
        market->GetVarietyAndMonth(*code, variety, month);
        auto row = tmpl.Details.find(variety);
        if (row != tmpl.Details.end() && month >= 1 && month <= kMonths) {
            return &row->second;
        }
        if (*code == instrument) {
            break;
        }
    }
    return nullptr;
}

}  // namespace

int GetPositions(int user, std::vector<Position>& out) {
    out.clear();
    qvTrader* trader = TraderNode("GetPositions");
    if (trader == nullptr) {
        return 1;
    }
    const qvEngine::PositionInfos& positions = trader->GetPositionInfos(user);
    out.resize(static_cast<size_t>(positions.GetCount()));
    for (int i = 0; i < positions.GetCount(); ++i) {
        ToPosition(out[static_cast<size_t>(i)], *positions.GetAt(i));
    }
    return 1;
}

int GetPositionCost(const PositionKey& key, double& out) {
    qvTrader* trader = TraderNode("GetPositionCost");
    const qvEngine::SPositionInfo* position =
        trader != nullptr ? trader->FindPositionInfo(UserId(), ToSPos(key)) : nullptr;
    if (position == nullptr) {
        return 0;
    }
    out = position->Cost();
    return 1;
}

int GetPositionCost(const PosKey_D& key, double& out) {
    out = 0;
    qvTrader* trader = TraderNode("GetPositionCost");
    const qvEngine::SPositionInfo* position =
        trader != nullptr ? trader->FindPositionInfo(UserId(), ToSPos(key)) : nullptr;
    if (position == nullptr) {
        return 0;
    }
    if (!key.ContractNo.empty()) {
        for (const qvEngine::SPositionInfo::Detail& lot : position->Details) {
            if (lot.ContractNo == key.ContractNo) {
                out = static_cast<double>(lot.Price);
            }
        }
    } else if (key.OrderId.empty()) {
        out = position->Cost();
    } else {
        // Summed in double: a 64-bit product of price and volume could overflow.
        double value = 0;
        double volume = 0;
        for (const qvEngine::SPositionInfo::Detail& lot : position->Details) {
            if (lot.OrderId == key.OrderId) {
                value += static_cast<double>(lot.Price) * lot.Volume;
                volume += lot.Volume;
            }
        }
        if (volume != 0) {
            out = value / volume;
        }
    }
    return 1;
}

int GetOrders(int user, std::vector<Order>& out) {
    qvTrader* trader = TraderNode("GetOrders");
    if (trader == nullptr) {
        return 1;
    }
    const qvEngine::SubmitInfos& orders = trader->GetSubmitInfos(user);
    for (int i = 0; i < orders.GetCount(); ++i) {
        const qvEngine::SSubmitInfo& info = *orders.GetAt(i);
        if (IsWorkingOrder(info)) {
            ToOrder(out.emplace_back(), info);
        }
    }
    return 1;
}

int GetDeals(std::vector<Deal>& out) {
    qvTrader* trader = TraderNode("GetDeals");
    if (trader == nullptr) {
        out.clear();
        return 1;
    }
    const qvEngine::TradedInfos& fills = trader->GetTradedInfos(UserId());
    out.resize(static_cast<size_t>(fills.GetCount()));
    for (int i = 0; i < fills.GetCount(); ++i) {
        ToDeal(out[static_cast<size_t>(i)], *fills.GetAt(i));
    }
    return 1;
}

int GetInstrument_Margin(const std::string& instrument, std::vector<MarginItem>& out) {
    out.clear();
    qvTrader* trader = TraderNode("GetInstrument_Margin");
    const int user = UserId();
    for (int kind : {1, 0}) {
        MarginItem& item = out.emplace_back();
        item.Index = kind == 1 ? 0 : 1;
        if (trader != nullptr) {
            const qvTrader::RatePair rate = trader->GetMarginRate(user, instrument, kind);
            item.ValueA = rate.first;
            item.ValueB = rate.second;
        }
    }
    return 1;
}

int GetInstrument_Commission(const std::string& instrument, std::vector<CommissionItem>& out) {
    qvTrader* trader = TraderNode("GetInstrument_Commission");
    const CommissionTmpl* tmpl =
        trader != nullptr ? trader->GetUserCommissionTmpl(UserId()) : nullptr;
    if (tmpl == nullptr) {
        return 0;
    }
    int month = 0;
    const CommissionUnits* row = CommissionRow(*tmpl, instrument, month);
    if (row == nullptr) {
        return 0;
    }
    const CommissionUnit* perLot = FindCommissionUnit(*row, COMMISSION_COLUMN_PER_LOT);
    const CommissionUnit* turnover = FindCommissionUnit(*row, COMMISSION_COLUMN_TURNOVER);
    out.assign(kDealKinds, CommissionItem());
    for (int k = 0; k < kDealKinds; ++k) {
        CommissionItem& item = out[static_cast<size_t>(k)];
        item.Index = k;
        item.ValueA = perLot != nullptr ? perLot->Values[k][month - 1] : kRateNotSet;
        item.ValueB = turnover != nullptr ? turnover->Values[k][month - 1] : kRateNotSet;
    }
    return 1;
}

void GetCurrencies(std::set<int>& out) {
    qvTrader* trader = TraderNode("GetCurrencies");
    if (trader == nullptr) {
        out.clear();
        return;
    }
    trader->GetCurrencies(UserId(), out);
}

void GetCurrenciesNoBase(std::set<int>& out) {
    GetCurrencies(out);
    out.erase(g_CurrencyServer2Local("BASE"));
}

int GetBaseCurrency_RealCurrency() {
    qvTrader* trader = TraderNode("GetBaseCurrency_RealCurrency");
    if (trader == nullptr) {
        return -1;
    }
    const qvTrader::CapitalMap& capitals = trader->GetCapitalMap();
    auto entry = capitals.find(UserId());
    return entry != capitals.end() ? entry->second.BaseCurrency : -1;
}

}  // namespace tradeKit
