#include "settlement/StatementRead.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "JsonMoney.h"
#include "hostLib/Currency.h"
#include "qvEngine/Log.h"
#include "qvEngine/json/JsonRead.h"

namespace qvtrader {

namespace JsonRead = qvEngine::JsonRead;
using qvEngine::RefPtr;

namespace {

// clang-format off
template <typename Record>
struct SMoneyKey {
    const char* Key;
    int64_t Record::*Member;
};

// Capital figures of a queried statement ("settlement_capital"), in reading order.
const SMoneyKey<SettlementList> kQueriedCapital[] = {
    {"settled_total_cap", &SettlementList::SettledTotalCap},
    {"margin",            &SettlementList::SettledMargin},
    {"commission",        &SettlementList::SettledCommission},
    {"win_by_exit",       &SettlementList::WinByExit},
    {"win_by_position",   &SettlementList::WinByPosition},
    {"in_out_cap",        &SettlementList::InOutCap},
    {"opening_capital",   &SettlementList::OpeningCapital},
    {"total_capital",     &SettlementList::SettledInitCap},
    {"expendable_fund",   &SettlementList::SettledExpendableCap},
};
// Credit figures, read only when the server gives a number.
const SMoneyKey<SettlementList> kQueriedCredit[] = {
    {"credit_limit",     &SettlementList::CreditLimit},
    {"available_credit", &SettlementList::AvailableCredit},
    {"in_out_credit",    &SettlementList::InOutCredit},
};
// Figures of the settlement list item, in reading order.
const SMoneyKey<SettlementList> kListFigures[] = {
    {"pre_settle_total_cap",      &SettlementList::PreSettleTotalCap},
    {"opening_capital",           &SettlementList::OpeningCapital},
    {"pre_settle_expendable_cap", &SettlementList::PreSettleExpendableCap},
    {"pre_settle_margin",         &SettlementList::PreSettleMargin},
    {"pre_settle_commission",     &SettlementList::PreSettleCommission},
    {"pre_settle_win_by_exit",    &SettlementList::PreSettleWinByExit},
    {"settled_total_cap",         &SettlementList::SettledTotalCap},
    {"settled_init_cap",          &SettlementList::SettledInitCap},
    {"settled_expendable_cap",    &SettlementList::SettledExpendableCap},
    {"settled_margin",            &SettlementList::SettledMargin},
    {"settled_commission",        &SettlementList::SettledCommission},
    {"in_out_cap",                &SettlementList::InOutCap},
    {"win_by_exit",               &SettlementList::WinByExit},
    {"win_by_position",           &SettlementList::WinByPosition},
    {"quality",                   &SettlementList::Quality},
};
const SMoneyKey<SettlementPosition> kQueriedPositionMoney[] = {
    {"origin_cost",      &SettlementPosition::OriginCost},
    {"cost",             &SettlementPosition::Cost},
    {"settlement_price", &SettlementPosition::SettlementPrice},
    {"win_by_position",  &SettlementPosition::WinByPosition},
    {"margin",           &SettlementPosition::Margin},
};
const SMoneyKey<SettlementPosition> kListPositionMoney[] = {
    {"cost",            &SettlementPosition::Cost},
    {"cost",            &SettlementPosition::PositionCost},
    {"cost",            &SettlementPosition::SettlementPrice},
    {"win_by_position", &SettlementPosition::WinByPosition},
    {"margin",          &SettlementPosition::Margin},
};
const SMoneyKey<SettlementTrade> kQueriedTradeMoney[] = {
    {"price",        &SettlementTrade::Price},
    {"close_profit", &SettlementTrade::CloseProfit},
    {"margin",       &SettlementTrade::Margin},
    {"amount",       &SettlementTrade::Amount},
};
const SMoneyKey<SettlementTrade> kListTradeMoney[] = {
    {"trade_price",  &SettlementTrade::Price},
    {"trade_price",  &SettlementTrade::TradePrice},
    {"win_by_exit",  &SettlementTrade::CloseProfit},
    {"margin",       &SettlementTrade::Margin},
    {"cost",         &SettlementTrade::Cost},
    {"trade_amount", &SettlementTrade::Amount},
};
const SMoneyKey<SCurrencyDetail> kCurrencyMoney[] = {
    {"commission",      &SCurrencyDetail::Commission},
    {"margin",          &SCurrencyDetail::Margin},
    {"win_by_exit",     &SCurrencyDetail::WinByExit},
    {"win_by_position", &SCurrencyDetail::WinByPosition},
};
// clang-format on

template <typename Record, size_t N>
void ReadMoney(Record& record, const Json::Value& object, const SMoneyKey<Record> (&keys)[N]) {
    for (const SMoneyKey<Record>& key : keys) {
        record.*key.Member = JsonToInt64(object, key.Key, 0);
    }
}

int Int(const Json::Value& object, const char* key) {
    return JsonRead::Int(object, key, 0);
}

unsigned UInt(const Json::Value& object, const char* key) {
    return JsonRead::UInt(object, key, 0);
}

std::string Text(const Json::Value& object, const char* key) {
    return JsonRead::String(object, key, "");
}

int LocalCurrency(const Json::Value& object, const char* key) {
    return g_CurrencyServer2Local(Text(object, key));
}

// Calls read on each element of the member array (a missing one counts as empty).
template <typename Fn>
void EachOf(const Json::Value& object, const char* key, Fn&& read) {
    const Json::Value& array = JsonRead::Member(object, key);
    if (!array.isArray()) {
        return;
    }
    for (const Json::Value& element : array) {
        read(element);
    }
}

int DecimalsOf(const Json::Value& line,
               const std::string& instrument,
               const StatementFacts& facts) {
    // A number of decimals is rounded to the nearest whole one; one outside 0..18 is no number
    // of decimals: the instrument's own is taken.
    const Json::Value& given = JsonRead::Member(line, "dec_in_price");
    if (IsJsonNumber(given)) {
        const double rounded = std::floor(JsonRead::Double(given) + 0.5);
        if (rounded >= 0.0 && rounded <= 18.0) {
            return static_cast<int>(rounded);
        }
        qvEngine::CLog::instance()->Error("[Trader ] [结算单价格小数位无效: %s %g]",
                                          instrument.c_str(), JsonRead::Double(given));
    }
    return facts.PriceDecimals(instrument);
}

double RateOf(const Json::Value& line,
              const std::string& instrument,
              int user,
              const StatementFacts& facts) {
    const Json::Value& given = JsonRead::Member(line, "exchange_rate");
    return IsJsonNumber(given) ? JsonRead::Double(given)
                               : facts.ExchangeRate(user, facts.Currency(instrument));
}

RefPtr<SettlementPosition> QueriedPosition(const Json::Value& line,
                                           int user,
                                           const StatementFacts& facts) {
    RefPtr<SettlementPosition> p = new SettlementPosition;
    p->InstrumentId = Text(line, "instrument_id");
    p->ProductCode = Text(line, "product_code");
    p->OpeningTradingDay = UInt(line, "opening_trading_day");
    p->CreatedAt = UInt(line, "created_at");
    p->PosTypeFlag = Int(line, "pos_type") == 2 ? 1 : 0;
    p->IsBuy = Int(line, "direction") == 1 ? 1 : 0;
    p->Volume = Int(line, "volume");
    p->IsSpeculation = Int(line, "vorh") == 1 ? 1 : 0;
    ReadMoney(*p, line, kQueriedPositionMoney);
    p->DecInPrice = DecimalsOf(line, p->InstrumentId, facts);
    p->ExchangeRate = RateOf(line, p->InstrumentId, user, facts);
    return p;
}

RefPtr<SettlementTrade> QueriedTrade(const Json::Value& line,
                                     int user,
                                     const StatementFacts& facts) {
    RefPtr<SettlementTrade> t = new SettlementTrade;
    t->InstrumentId = Text(line, "instrument_id");
    t->ProductCode = Text(line, "product_code");
    t->Volume = Int(line, "volume");
    t->IsSpeculation = Int(line, "vorh") == 1 ? 1 : 0;
    t->IsBuy = Int(line, "direction") == 1 ? 1 : 0;
    t->TradeNo = Text(line, "trade_no");
    t->IsOpen = Int(line, "type") == 1 ? 1 : 0;
    ReadMoney(*t, line, kQueriedTradeMoney);
    t->Commission = static_cast<double>(JsonToInt64(line, "commission", 0));
    t->TradeTime = UInt(line, "trade_time");
    t->DecInPrice = DecimalsOf(line, t->InstrumentId, facts);
    t->ExchangeRate = RateOf(line, t->InstrumentId, user, facts);
    return t;
}

RefPtr<SettlementPosition> ListPosition(const Json::Value& line, unsigned tradingDay) {
    RefPtr<SettlementPosition> p = new SettlementPosition;
    p->InstrumentId = Text(line, "instrument_id");
    p->ProductCode = Text(line, "product_code");
    p->OpeningTradingDay = tradingDay;
    p->PosTypeFlag = Int(line, "pos_type") == 1 ? 1 : 0;
    p->IsBuy = Int(line, "direction") == 1 ? 1 : 0;
    p->Volume = Int(line, "volume");
    p->IsSpeculation = Int(line, "vorh") != 3 ? 1 : 0;
    ReadMoney(*p, line, kListPositionMoney);
    p->Commission = JsonRead::Double(line, "commission", 0.0);
    return p;
}

RefPtr<SettlementTrade> ListTrade(const Json::Value& line, int user, const StatementFacts& facts) {
    RefPtr<SettlementTrade> t = new SettlementTrade;
    t->InstrumentId = Text(line, "instrument_id");
    t->ProductCode = Text(line, "product_code");
    t->Exchange = Text(line, "exchange");
    t->DeliveredAt = Text(line, "delivered_at");
    t->Volume = Int(line, "volume");
    t->IsSpeculation = Int(line, "vorh") != 3 ? 1 : 0;
    t->IsBuy = Int(line, "direction") == 1 ? 1 : 0;
    t->TradeNo = Text(line, "local_id");
    t->IsOpen = Int(line, "entry_or_exit") == 1 ? 1 : 0;
    ReadMoney(*t, line, kListTradeMoney);
    t->Commission = JsonRead::Double(line, "commission", 0.0);
    t->TradeTime = UInt(line, "trade_time");
    t->OpenTime = UInt(line, "open_time");
    t->ExchangeRate = facts.ExchangeRate(user, facts.Currency(t->InstrumentId));
    return t;
}

}  // namespace

RefPtr<SettlementList> ReadQueriedStatement(const Json::Value& part, const StatementFacts& facts) {
    RefPtr<SettlementList> s = new SettlementList;
    const Json::Value& capital = JsonRead::Member(part, "settlement_capital");
    s->Uid = UInt(part, "uid");
    // The profile is the logged-in user's: its names belong only on that user's statement.
    const int investor = facts.LoggedInInvestor();
    if (investor != 0 && static_cast<unsigned>(investor) == s->Uid) {
        s->Name = facts.ProfileName();
        s->UserName = facts.ProfileUserName();
    }
    s->Type = LocalCurrency(part, "currency");
    s->BaseCurrency = LocalCurrency(capital, "base_currency");
    s->TradingDay = UInt(part, "trading_day");
    ReadMoney(*s, capital, kQueriedCapital);
    for (const SMoneyKey<SettlementList>& key : kQueriedCredit) {
        const Json::Value& value = JsonRead::Member(capital, key.Key);
        if (IsJsonNumber(value)) {
            s.get()->*key.Member = JsonToInt64(value);
        }
    }
    s->Quality = 0;

    const int user = static_cast<int>(s->Uid);
    EachOf(part, "currency_settlements", [&](const Json::Value& e) {
        RefPtr<SCurrencyDetail> d = new SCurrencyDetail;
        ReadMoney(*d, e, kCurrencyMoney);
        d->Currency = LocalCurrency(e, "currency");
        d->Uid = UInt(e, "uid");
        s->CurrencyDetails.push_back(d);
    });
    EachOf(part, "settlement_positions",
           [&](const Json::Value& e) { s->Positions.push_back(QueriedPosition(e, user, facts)); });
    EachOf(part, "settlement_trades",
           [&](const Json::Value& e) { s->Trades.push_back(QueriedTrade(e, user, facts)); });
    EachOf(part, "settlement_capital_changes", [&](const Json::Value& e) {
        RefPtr<SCapChanges> c = new SCapChanges;
        c->ChangeId = UInt(e, "id");
        c->UserId = Int(e, "uid");
        c->Amount = JsonToInt64(e, "amount", 0);
        c->Currency = LocalCurrency(e, "currency");
        c->OccurredAt = UInt(e, "occured_at");
        c->Comment = Text(e, "comment");
        s->CapitalChanges.push_back(c);
    });
    EachOf(part, "settlement_credit_changes", [&](const Json::Value& e) {
        RefPtr<SCreditChanges> c = new SCreditChanges;
        c->Amount = JsonToInt64(e, "amount", 0);
        c->OccurredAt = UInt(e, "occured_at");
        c->CreditChangeId = UInt(e, "credit_change_id");
        c->Comment = Text(e, "comment");
        s->CreditChanges.push_back(c);
    });
    return s;
}

bool ApplySettlementList(SettlementList& list,
                         const Json::Value& data,
                         int user,
                         const StatementFacts& facts) {
    if (data.isNull() || ((data.isArray() || data.isObject()) && data.empty())) {
        list.HasStatement = 0;
        return true;
    }
    const Json::Value& item = JsonRead::At(data, 0);
    if (!item.isObject()) {
        return false;  // no statement item: the stored statement stays as it was
    }
    // A new statement replaces the stored one whole: no line or figure of the earlier one stays.
    list = SettlementList();
    list.HasStatement = 1;
    list.Content = Text(item, "content");
    list.UserId = UInt(item, "uid");
    list.Name = Text(item, "name");
    list.UserName = Text(item, "username");
    list.TradingDay = UInt(item, "trading_day");
    list.Type = Int(item, "type");
    ReadMoney(list, item, kListFigures);
    const Json::Value& confirmed = JsonRead::Member(item, "confirmed_at");
    list.ConfirmedAt = JsonRead::IsInteger(confirmed) ? JsonText(confirmed) : std::string();
    list.UpdatedAt = UInt(item, "updated_at");
    const Json::Value& trades = JsonRead::At(data, 1);
    if (trades.isArray()) {
        for (const Json::Value& line : trades) {
            list.Trades.push_back(ListTrade(line, user, facts));
        }
    }
    const Json::Value& positions = JsonRead::At(data, 2);
    if (positions.isArray()) {
        for (const Json::Value& line : positions) {
            list.Positions.push_back(ListPosition(line, list.TradingDay));
        }
    }
    return true;
}

}  // namespace qvtrader
