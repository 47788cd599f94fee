// A large settlement statement for the page benchmarks: N trades in two instruments (one of an
// outside exchange), N/10 positions and five capital movements.
#pragma once

#include "qvEngine/trade/SettlementRecords.h"

namespace benchSupport {

inline SettlementList LargeStatement(int trades) {
    SettlementList s;
    s.Name = "张三";
    s.UserName = "880001";
    s.TradingDay = 1718294400;
    s.Quality = 3;
    s.SettledMargin = 500000;
    for (int i = 0; i < trades; ++i) {
        qvEngine::RefPtr<SettlementTrade> t = new SettlementTrade;
        t->InstrumentId = i % 2 ? "rb2410" : "CL2409";
        t->ProductCode = i % 2 ? "rb" : "CL";
        t->TradeNo = "T" + std::to_string(i);
        t->Volume = 1 + i % 5;
        t->Price = 365000 + i;
        t->DecInPrice = 2;
        t->IsBuy = i % 2;
        t->IsOpen = i % 3 == 0;
        t->CloseProfit = i * 7 - 5000;
        t->Commission = 3.25 + i % 7;
        t->ExchangeRate = i % 2 ? 1.0 : 7.25;
        t->TradeTime = 1718294400 + 3600 + i;
        s.Trades.push_back(t);
    }
    for (int i = 0; i < trades / 10; ++i) {
        qvEngine::RefPtr<SettlementPosition> p = new SettlementPosition;
        p->InstrumentId = "rb2410";
        p->ProductCode = "rb";
        p->OpeningTradingDay = 1718294400;
        p->Cost = 365000 + i;
        p->DecInPrice = 2;
        p->Volume = 1;
        p->Margin = 36500;
        p->WinByPosition = i - 50;
        p->ExchangeRate = 1.0;
        s.Positions.push_back(p);
    }
    for (int i = 0; i < 5; ++i) {
        qvEngine::RefPtr<SCapChanges> c = new SCapChanges;
        c->ChangeId = static_cast<unsigned>(i);
        c->Amount = 10000 * (i - 2);
        s.CapitalChanges.push_back(c);
    }
    return s;
}

}  // namespace benchSupport
