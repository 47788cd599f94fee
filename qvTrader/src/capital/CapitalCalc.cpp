#include "capital/CapitalCalc.h"

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "hostLib/Currency.h"
#include "qvEngine/Log.h"
#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/qvCore.h"
#include "qvEngine/records/MoneySum.h"
#include "qvTraderImpl.h"

namespace qvtrader {

namespace {

bool HasUpperAscii(const std::string& code) {
    for (const char c : code) {
        if (c >= 'A' && c <= 'Z') {
            return true;
        }
    }
    return false;
}

// 2^63: the first double above the int64 range.
constexpr double kTwoPow63 = 9223372036854775808.0;

// What the computation needs of an instrument; unknown: multiplier 0, decimals -1, price 0.
struct SInstrumentFacts {
    int Multiplier = 0;
    int Decimals = -1;  // negative: the position's product code has them
    int64_t LastPrice = 0;
    int64_t* Sum = nullptr;  // the sum of the instrument's currency
};

// The facts of the instruments met in one computation, each asked of the market node once: an
// open-addressing table keyed by the positions' own code strings, which outlive it. It holds
// twice as many slots as there are positions, so it never fills.
class CInstrumentFacts {
public:
    CInstrumentFacts(qvMarket* market, CurrencySums& sums, int positions)
        : market_(market), sums_(sums), slots_(std::bit_ceil(2 * static_cast<size_t>(positions))) {}

    const SInstrumentFacts& Get(const std::string& instrument) {
        const size_t mask = slots_.size() - 1;
        const size_t hash = std::hash<std::string>{}(instrument);
        size_t i = hash & mask;
        while (slots_[i].Code != nullptr) {
            if (*slots_[i].Code == instrument) {
                return slots_[i].Facts;
            }
            i = (i + 1) & mask;
        }
        slots_[i].Code = &instrument;
        SInstrumentFacts& facts = slots_[i].Facts;
        int currency = -1;
        if (market_ != nullptr) {
            facts.LastPrice = market_->GetLastPrice(instrument);
            // An instrument record that has every fact answers as the getters would, in one
            // look-up: they fall back to the variety only for a fact the record lacks, and the
            // decimals are looked up by the lower-case code, the same key here.
            const SInstrument* in = market_->GetInstrument(instrument);
            if (in != nullptr && in->Currency != -1 && in->Multiple != 0 &&
                in->dec_in_price != -1 && !HasUpperAscii(instrument)) {
                currency = in->Currency;
                facts.Multiplier = in->Multiple;
                facts.Decimals = in->dec_in_price;
            } else {
                currency = market_->GetCurrency(instrument);
                facts.Multiplier = market_->GetExchangeUnit(instrument);
                facts.Decimals = market_->GetPriceDotCount(instrument);
            }
        }
        facts.Sum = &sums_[currency];  // a map's entries stay where they are
        return facts;
    }

private:
    struct SSlot {
        const std::string* Code = nullptr;
        SInstrumentFacts Facts;
    };
    qvMarket* market_;
    CurrencySums& sums_;
    std::vector<SSlot> slots_;
};

}  // namespace

void SumPositionMoney(qvEngine::PositionInfos& positions, CurrencySums& sums) {
    const int count = positions.GetCount();
    if (count == 0) {
        return;
    }
    qvMarket* market = qvGetNode<qvMarket>(NODE_MARKET);
    CInstrumentFacts instruments(market, sums, count);
    for (int i = 0; i < count; ++i) {
        qvEngine::SPositionInfo* position = positions.GetAt(i);
        if (position == nullptr) {
            continue;
        }
        const SInstrumentFacts& facts = instruments.Get(position->Pos.InstrumentId);
        int decimals = facts.Decimals;
        if (decimals < 0) {
            decimals = market != nullptr ? market->GetPriceDotCount(position->ProductCode) : -1;
        }
        int64_t margin = 0;
        const int64_t gain =
            position->GrossGain(facts.LastPrice, facts.Multiplier, decimals, margin);
        if (margin != 0) {
            position->GainToMargin = static_cast<double>(gain) / static_cast<double>(margin);
        }
        *facts.Sum = qvEngine::AddMoney(*facts.Sum, gain, "持仓盈亏");
    }
}

int64_t RoundBaseTotal(double total) {
    const double v = total > 0.01 ? total + 0.5 : total - 0.5;
    if (std::isnan(v)) {
        qvEngine::CLog::instance()->Error("[Trader ] [折算浮动盈亏无效, 按0计]");
        return 0;
    }
    if (v >= kTwoPow63 || v <= -kTwoPow63) {
        qvEngine::CLog::instance()->Error("[Trader ] [折算浮动盈亏溢出: %g]", total);
        return v > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(v);
}

}  // namespace qvtrader

void qvTraderImpl::CalcUserCapital(int user) {
    auto positions = positions_.find(user);
    if (positions == positions_.end()) {
        return;
    }
    qvtrader::CurrencySums sums;
    qvtrader::SumPositionMoney(positions->second, sums);

    const int base = g_CurrencyServer2Local("BASE");
    if (SCapitalParam* record = FindCapital(user, base)) {
        double total = 0.0;
        for (const auto& [currency, sum] : sums) {
            total += GetExchangeRate(user, currency) * static_cast<double>(sum);
        }
        record->Recalc(qvtrader::RoundBaseTotal(total));
    }

    const auto entry = capitals_.find(user);
    if (entry == capitals_.end()) {
        return;
    }
    for (const auto& [currency, record] : entry->second.Capitals) {
        if (currency == base || !record) {
            continue;
        }
        const auto sum = sums.find(currency);
        record->Recalc(sum != sums.end() ? sum->second : 0);
    }
}
