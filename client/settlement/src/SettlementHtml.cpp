#include "settlement/SettlementHtml.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#include "hostLib/Currency.h"
#include "qvEngine/Dir.h"
#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/qvCore.h"
#include "settlement/SettlementFormat.h"

namespace settlement {

namespace {

using Values = std::vector<std::string>;

constexpr char kDateOfLine[] = "%Y%m%d";
constexpr char kTimeOfLine[] = "%H:%M:%S";

std::string Colour(int64_t value) {
    return ColourOf(value);
}

// The exchange cell: the name of the product's exchange, "--" when it has none.
std::string ExchangeCell(const ProductFacts& facts, const std::string& product) {
    const int exchange = facts.ExchangeNo(product);
    return exchange == 0 ? "--" : ExchangeName(exchange);
}

int64_t RiskDegree(int64_t margin, int64_t quality) {
    if (margin == std::numeric_limits<int64_t>::min() && quality == -1) {
        return std::numeric_limits<int64_t>::max();
    }
    return margin / quality;
}

void FillHeader(const SettlementList& list, const std::string& company, CSettlementDoc& doc) {
    const int64_t total =
        SaturatingSub(SaturatingAdd(list.WinByExit, list.WinByPosition), list.SettledCommission);
    const std::pair<const char*, std::string> header[] = {
        {"var_Company", company},
        {"var_ClientID", list.UserName},
        {"var_ClientName", list.Name},
        {"var_SettlementDate", FormatBeijingTime(list.TradingDay, "%Y-%m-%d")},
        {"var_CurrencyName", g_getCurrencyName(list.BaseCurrency)},
        {"var_CurrencyCode", g_CurrencyLocal2Server(list.BaseCurrency)},
        {"var_Balanceb/f", FormatMoney(list.OpeningCapital)},
        {"var_Balancec/f", FormatMoney(list.SettledInitCap)},
        {"var_MTMP/L", FormatMoney(list.WinByPosition)},
        {"var_color_MTMP/L", Colour(list.WinByPosition)},
        {"var_Total", FormatMoney(total)},
        {"var_color_Total", Colour(total)},
        {"var_FundAvail", FormatMoney(list.SettledExpendableCap)},
        {"var_CreditLimit", FormatMoney(list.CreditLimit)},
        {"var_AvailableCredit", FormatMoney(list.AvailableCredit)},
        {"var_InOutCredit", FormatMoney(list.InOutCredit)},
        {"var_RealizedP/L", FormatMoney(list.WinByExit)},
        {"var_color_RealizedP/L", Colour(list.WinByExit)},
        {"var_Commission", FormatMoney(list.SettledCommission)},
        {"var_MarginOccupied", FormatMoney(list.SettledMargin)},
        {"var_RiskDegree", list.Quality == 0
                               ? std::string("0.00")
                               : FormatMoney(RiskDegree(list.SettledMargin, list.Quality))},
    };
    for (const auto& [placeholder, value] : header) {
        doc.SetValue(placeholder, value);
    }
}

void FillCurrencyDetails(const SettlementList& list, CSettlementDoc& doc) {
    for (const auto& d : list.CurrencyDetails) {
        const int64_t total =
            SaturatingSub(SaturatingAdd(d->WinByExit, d->WinByPosition), d->Commission);
        doc.AddCurrencyBlock({g_getCurrencyName(d->Currency), Colour(d->WinByExit),
                              FormatMoney(d->WinByExit), Colour(d->WinByPosition),
                              FormatMoney(d->WinByPosition), FormatMoney(d->Commission),
                              Colour(total), FormatMoney(total), FormatMoney(d->Margin)});
    }
}

// The values of a deposit or credit block (same layout, different direction words).
template <typename Line>
Values MovementValues(const Line& line,
                      unsigned id,
                      const std::string& pair,
                      const char* negative,
                      const char* positive) {
    const bool down = line.Amount < 0;
    return {FormatBeijingTime(line.OccurredAt, kDateOfLine),
            FormatBeijingTime(line.OccurredAt, kTimeOfLine),
            std::to_string(id),
            down ? "left" : "right",
            down ? negative : positive,
            FormatMoney(line.Amount),
            pair,
            FormatNote(line.Comment)};
}

void FillDeposits(const SettlementList& list, const std::string& pair, CSettlementDoc& doc) {
    int64_t sum = 0;
    int reference = hostLib::kCurrencyUnknown;
    bool oneCurrency = true;
    for (const auto& c : list.CapitalChanges) {
        doc.AddDepositBlock(MovementValues(*c, c->ChangeId, pair, "出金", "入金"));
        sum = SaturatingAdd(sum, c->Amount);
        if (reference == hostLib::kCurrencyUnknown) {
            reference = c->Currency;
        } else if (c->Currency != reference) {
            oneCurrency = false;
        }
    }
    const std::string amount = oneCurrency ? FormatMoney(sum) : "--";
    doc.SetValue("var_D/W_TotalCount",
                 FormatCount(static_cast<int64_t>(list.CapitalChanges.size())));
    doc.SetValue("var_D/W_TotalAmount", amount);
    doc.SetValue("var_Deposit/Withdrawal", amount);
    doc.SetValue("var_D/W_TotalCurrency", oneCurrency ? pair : "--");
}

void FillCredits(const SettlementList& list, const std::string& pair, CSettlementDoc& doc) {
    int64_t sum = 0;
    for (const auto& c : list.CreditChanges) {
        doc.AddCreditBlock(MovementValues(*c, c->CreditChangeId, pair, "减少额度", "增加额度"));
        sum = SaturatingAdd(sum, c->Amount);
    }
    doc.SetValue("var_CD_TotalCount", FormatCount(static_cast<int64_t>(list.CreditChanges.size())));
    doc.SetValue("var_CD_TotalAmount", FormatMoney(sum));
    doc.SetValue("var_CD_TotalCurrency", pair);
}

Values TradeValues(const SettlementTrade& t, const ProductFacts& facts) {
    const bool buy = ((t.IsBuy != 0) ^ (t.IsOpen != 0)) == 0;
    const bool domestic = facts.IsDomestic(t.ProductCode);
    const bool noWin = domestic && t.IsOpen != 0;
    const std::string winColour = noWin ? "black" : Colour(t.CloseProfit);
    return {FormatBeijingTime(t.TradeTime, kDateOfLine),
            FormatBeijingTime(t.TradeTime, kTimeOfLine),
            t.TradeNo,
            ExchangeCell(facts, t.ProductCode),
            t.InstrumentId,
            buy ? "left" : "right",
            buy ? "red" : "green",
            buy ? "买" : "卖",
            domestic ? (t.IsOpen != 0 ? "left" : "right") : "center",
            domestic ? (t.IsOpen != 0 ? "开仓" : "平仓") : "--",
            FormatPrice(t.Price, t.DecInPrice),
            std::to_string(t.Volume),
            FormatMoney(RoundedProduct(t.Commission, t.ExchangeRate)),
            FormatMoney(ClampToInt64(t.Commission)),
            winColour,
            noWin
                ? "--"
                : FormatMoney(TruncatedProduct(static_cast<double>(t.CloseProfit), t.ExchangeRate)),
            winColour,
            noWin ? "--" : FormatMoney(t.CloseProfit),
            FormatRate(t.ExchangeRate)};
}

void FillTrades(const SettlementList& list, CSettlementDoc& doc, const ProductFacts& facts) {
    int64_t volume = 0;
    double commission = 0;
    int64_t win = 0;
    for (const auto& t : list.Trades) {
        doc.AddTradeRow(TradeValues(*t, facts));
        volume = SaturatingAdd(volume, t->Volume);
        commission += static_cast<double>(RoundedProduct(t->Commission, t->ExchangeRate));
        win = SaturatingAdd(win,
                            RoundedProduct(static_cast<double>(t->CloseProfit), t->ExchangeRate));
    }
    doc.SetValue("var_TA_TotalCount", FormatCount(static_cast<int64_t>(list.Trades.size())));
    doc.SetValue("var_TA_TotalVolume", std::to_string(volume));
    doc.SetValue("var_TA_TotalComission", FormatMoney(ClampToInt64(commission + 0.5)));
    doc.SetValue("var_TA_TotalWin", FormatMoney(win));
    doc.SetValue("var_color_TA_TotalWin", Colour(win));
}

Values PositionValues(const SettlementPosition& p, const ProductFacts& facts) {
    const double rate = p.ExchangeRate;
    const int decimals = p.DecInPrice;
    return {FormatBeijingTime(p.OpeningTradingDay, kDateOfLine),
            // Positions of the settlement list carry no time.
            p.CreatedAt == 0 ? "--" : FormatBeijingTime(p.CreatedAt, kTimeOfLine),
            ExchangeCell(facts, p.ProductCode), p.InstrumentId, p.IsBuy == 1 ? "left" : "right",
            p.IsBuy == 1 ? "red" : "green", p.IsBuy == 1 ? "买" : "卖",
            FormatPrice(p.OriginCost, decimals), FormatPrice(p.Cost, decimals),
            FormatPrice(p.SettlementPrice, decimals), std::to_string(p.Volume),
            FormatMoney(p.Margin),
            FormatMoney(TruncatedProduct(static_cast<double>(p.Margin), rate)),
            FormatMoney(p.WinByPosition), Colour(p.WinByPosition),
            FormatMoney(TruncatedProduct(static_cast<double>(p.WinByPosition), rate)),
            Colour(p.WinByPosition), FormatRate(rate)};
}

void FillPositions(const SettlementList& list, CSettlementDoc& doc, const ProductFacts& facts) {
    int64_t volume = 0;
    int64_t margin = 0;
    int64_t win = 0;
    for (const auto& p : list.Positions) {
        doc.AddPositionBlock(PositionValues(*p, facts));
        volume = SaturatingAdd(volume, p->Volume);
        margin =
            SaturatingAdd(margin, RoundedProduct(static_cast<double>(p->Margin), p->ExchangeRate));
        win = SaturatingAdd(win,
                            RoundedProduct(static_cast<double>(p->WinByPosition), p->ExchangeRate));
    }
    doc.SetValue("var_PD_TotalCount", FormatCount(static_cast<int64_t>(list.Positions.size())));
    doc.SetValue("var_PD_TotalVolume", std::to_string(volume));
    doc.SetValue("var_PD_TotalMargin", FormatMoney(margin));
    doc.SetValue("var_PD_TotalWin", FormatMoney(win));
    doc.SetValue("var_color_PD_TotalWin", Colour(win));
}

}  // namespace

ProductFacts::~ProductFacts() = default;

int MarketProductFacts::ExchangeNo(const std::string& product) const {
    qvMarket* market = qvGetNode<qvMarket>(NODE_MARKET);
    return market != nullptr ? market->GetExchangeNo(product) : 0;
}

bool MarketProductFacts::IsDomestic(const std::string& product) const {
    qvMarket* market = qvGetNode<qvMarket>(NODE_MARKET);
    return market != nullptr && market->IsDomesticExchange(product) != 0;
}

std::string SettlementTemplatePath() {
    const qvEngine::CDir dir;
    const std::string configured = dir.ConfigDir + "/" + kTemplateName;
    std::error_code error;
    if (std::filesystem::is_regular_file(configured, error)) {
        return configured;
    }
    return dir.ExeDir + "/" + kTemplateName;
}

void FillSettlementDoc(const SettlementList& list,
                       const std::string& company,
                       CSettlementDoc& doc,
                       const ProductFacts& facts) {
    const std::string pair =
        g_getCurrencyName(list.Type) + "(" + g_getCurrencyName(list.BaseCurrency) + ")";
    FillHeader(list, company, doc);
    FillCurrencyDetails(list, doc);
    FillDeposits(list, pair, doc);
    FillCredits(list, pair, doc);
    FillTrades(list, doc, facts);
    FillPositions(list, doc, facts);
    doc.FillDefaults();
}

bool BuildSettlementHtml(const SettlementList& list,
                         const std::string& company,
                         CSettlementDoc& doc,
                         const std::string& templatePath,
                         const ProductFacts& facts) {
    if (doc.LoadTemplate(templatePath) == TemplateLoad::kNotOpened) {
        return false;
    }
    FillSettlementDoc(list, company, doc, facts);
    return true;
}

bool BuildSettlementHtml(const SettlementList& list,
                         const std::string& company,
                         CSettlementDoc& doc) {
    return BuildSettlementHtml(list, company, doc, SettlementTemplatePath(), MarketProductFacts());
}

}  // namespace settlement
