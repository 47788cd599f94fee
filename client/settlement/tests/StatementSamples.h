// Statements and product facts for the settlement page tests.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "settlement/SettlementHtml.h"

namespace settlement_test {

// rb: SHFE, domestic; CL: an outside exchange (6); zz: no exchange.
class TableFacts : public settlement::ProductFacts {
public:
    int ExchangeNo(const std::string& product) const override {
        const auto it = kFacts.find(product);
        return it != kFacts.end() ? it->second.first : 0;
    }
    bool IsDomestic(const std::string& product) const override {
        const auto it = kFacts.find(product);
        return it != kFacts.end() && it->second.second;
    }

private:
    inline static const std::map<std::string, std::pair<int, bool>> kFacts = {{"rb", {1, true}},
                                                                              {"CL", {6, false}},
                                                                              {"zz", {0, false}}};
};

// 2024-06-14 00:00 on the UTC+8 clock.
inline constexpr unsigned kDay = 1718294400;

inline qvEngine::RefPtr<SettlementTrade> Trade(const std::string& product, int isBuy, int isOpen) {
    qvEngine::RefPtr<SettlementTrade> t = new SettlementTrade;
    t->InstrumentId = product + "2410";
    t->ProductCode = product;
    t->TradeNo = "T1";
    t->Volume = 2;
    t->Price = 365000;
    t->DecInPrice = 2;
    t->IsBuy = isBuy;
    t->IsOpen = isOpen;
    t->CloseProfit = -4000;
    t->Commission = 325.4;
    t->ExchangeRate = 1.0;
    t->TradeTime = kDay + 9 * 3600 + 30 * 60;
    return t;
}

inline qvEngine::RefPtr<SettlementPosition> Position(const std::string& product) {
    qvEngine::RefPtr<SettlementPosition> p = new SettlementPosition;
    p->InstrumentId = product + "2410";
    p->ProductCode = product;
    p->OpeningTradingDay = kDay;
    p->CreatedAt = kDay + 10 * 3600;
    p->IsBuy = 1;
    p->Volume = 1;
    p->OriginCost = 365050;
    p->Cost = 365000;
    p->SettlementPrice = 364000;
    p->DecInPrice = 2;
    p->Margin = 365000;
    p->WinByPosition = -1000;
    p->ExchangeRate = 1.0;
    return p;
}

inline qvEngine::RefPtr<SCapChanges> Movement(int64_t amount, int currency, unsigned id) {
    qvEngine::RefPtr<SCapChanges> c = new SCapChanges;
    c->ChangeId = id;
    c->Amount = amount;
    c->Currency = currency;
    c->OccurredAt = kDay + 8 * 3600 + id;
    c->Comment = "入金说明";
    return c;
}

inline qvEngine::RefPtr<SCreditChanges> Credit(int64_t amount, unsigned id) {
    qvEngine::RefPtr<SCreditChanges> c = new SCreditChanges;
    c->CreditChangeId = id;
    c->Amount = amount;
    c->OccurredAt = kDay + 8 * 3600;
    c->Comment = "额度";
    return c;
}

inline qvEngine::RefPtr<SCurrencyDetail> Detail(int currency) {
    qvEngine::RefPtr<SCurrencyDetail> d = new SCurrencyDetail;
    d->Currency = currency;
    d->WinByExit = 1000;
    d->WinByPosition = -3000;
    d->Commission = 500;
    d->Margin = 70000;
    return d;
}

// A statement of every kind of line (USD base, CNY statement currency).
inline SettlementList SmallStatement() {
    SettlementList s;
    s.Name = "张三";
    s.UserName = "880001";
    s.TradingDay = kDay;
    s.Type = 0;
    s.BaseCurrency = 0;
    s.OpeningCapital = 5000000000;
    s.SettledInitCap = 4999900000;
    s.SettledExpendableCap = 4999720000;
    s.SettledMargin = 180000;
    s.SettledCommission = 650;
    s.WinByExit = -9350;
    s.WinByPosition = 2500;
    s.Quality = 3;
    s.CreditLimit = 100000;
    s.AvailableCredit = 50000;
    s.InOutCredit = 0;
    s.CurrencyDetails = {Detail(0), Detail(1)};
    s.CapitalChanges = {Movement(-100000, 0, 7)};
    s.CreditChanges = {Credit(50000, 3)};
    qvEngine::RefPtr<SettlementTrade> foreign = Trade("CL", 0, 0);
    foreign->ExchangeRate = 7.1234;
    foreign->TradeNo = "T2";
    s.Trades = {Trade("rb", 1, 1), foreign};
    qvEngine::RefPtr<SettlementPosition> usd = Position("CL");
    usd->ExchangeRate = 7.1234;
    s.Positions = {Position("rb"), usd};
    return s;
}

}  // namespace settlement_test
