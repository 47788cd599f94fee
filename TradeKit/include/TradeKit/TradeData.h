// The read side of the trading library: the logged-in user's positions, orders, fills, fee rates
// and capital figures, read from the trader node on every call, and the subscription to changes
// of those data. Every call runs on the main thread of the client program.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "TradeKit/records/AccountInfo.h"
#include "TradeKit/records/Deal.h"
#include "TradeKit/records/Export.h"
#include "TradeKit/records/IListener.h"
#include "TradeKit/records/Order.h"
#include "TradeKit/records/Position.h"
#include "TradeKit/records/PositionKeys.h"
#include "TradeKit/records/RateItems.h"

namespace tradeKit {

// Kinds of trade data that changed (the mask of Subscribe4TradeInfo, the argument of OnSyncInfo).
enum ETradeInfoKind : int {
    kTradeInfoCapital = 1,
    kTradeInfoPosition = 2,
    kTradeInfoOrder = 4,
    kTradeInfoDeal = 8,
    kTradeInfoStrategy = 16,
    kTradeInfoStrategyNode = 32,
    kTradeInfoOrderEnd = 64,
};

class TRADEKIT_EXPORT ISyncInfoListener : public IListener {
public:
    ~ISyncInfoListener() override;
    // One kind (ETradeInfoKind) that changed.
    virtual void OnSyncInfo(int kind) = 0;
};

// The logged-in user's id (0 before the log-in).
TRADEKIT_EXPORT int UserId();

// The library's one profile record, refreshed from the client-misc node's profile on every call.
TRADEKIT_EXPORT AccountInfo& GetAcountInfo();

// Empties out, then one Position per position of the user, in the store's order. Returns 1.
TRADEKIT_EXPORT int GetPositions(int user, std::vector<Position>& out);
// Empties out, then one Position per open lot of every position of the user. Returns 1.
TRADEKIT_EXPORT int GetPositions_D(int user, std::vector<Position>& out);
// 1 and the position's average cost when the logged-in user holds it, else 0 (out unchanged).
TRADEKIT_EXPORT int GetPositionCost(const PositionKey& key, double& out);
// 1 when the position exists, else 0; out is the cost of the lots the key names (0 when none).
TRADEKIT_EXPORT int GetPositionCost(const PosKey_D& key, double& out);
// Appends the user's working orders (opens and closes not yet filled, cancelled or refused).
TRADEKIT_EXPORT int GetOrders(int user, std::vector<Order>& out);
// The logged-in user's fills, one per element. Returns 1.
TRADEKIT_EXPORT int GetDeals(std::vector<Deal>& out);
// Two items: index 0 the margin of kind 1, index 1 that of kind 0 (per lot, ratio). Returns 1.
TRADEKIT_EXPORT int GetInstrument_Margin(const std::string& instrument,
                                         std::vector<MarginItem>& out);
// Six items (one per kind of deal) of the instrument's month: per lot in ValueA, on the turnover
// in ValueB. 0 (out unchanged) without a template, a row of the variety or a month.
TRADEKIT_EXPORT int GetInstrument_Commission(const std::string& instrument,
                                             std::vector<CommissionItem>& out);

// The logged-in user's capital figures of a currency, in hundredths; 0 without a record. Sums
// that would overflow stop at the int64 limits (and are logged).
TRADEKIT_EXPORT int64_t GetInitCap(int currency);
TRADEKIT_EXPORT int64_t GetEquity(int currency);
TRADEKIT_EXPORT int64_t GetMaintainMargin(int currency);
TRADEKIT_EXPORT int64_t GetExpendableCap(int currency);
TRADEKIT_EXPORT int64_t GetMargin(int currency);
TRADEKIT_EXPORT int64_t GetFrozenCap(int currency);
TRADEKIT_EXPORT int64_t GetCloseWinCap(int currency);
TRADEKIT_EXPORT int64_t GetCommissionFee(int currency);
TRADEKIT_EXPORT int64_t GetFloatWinCap(int currency);
TRADEKIT_EXPORT int64_t GetTodayWin(int currency);
TRADEKIT_EXPORT int64_t GetSettleWinCap(int currency);
TRADEKIT_EXPORT float GetTodayWinRate(int currency);
TRADEKIT_EXPORT int64_t GetTotalCreditQuota(int currency);
TRADEKIT_EXPORT int64_t GetExpCreditQuota(int currency);

// The profit of the position's lots at the price, in hundredths (negated for a short position);
// 0 for a price not above 0. Stops at the int64 limits (and is logged).
TRADEKIT_EXPORT int64_t GetGainScalar(const Position& position, int64_t price);

// The currencies of the logged-in user's capital records (out is emptied first).
TRADEKIT_EXPORT void GetCurrencies(std::set<int>& out);
// The same without the base currency.
TRADEKIT_EXPORT void GetCurrenciesNoBase(std::set<int>& out);
// The real currency behind the logged-in user's base currency; -1 when the user has no capital.
TRADEKIT_EXPORT int GetBaseCurrency_RealCurrency();

// Tells the listener of changes of the kinds in mask (ETradeInfoKind bits). Each call registers
// anew; the listener's destruction ends the registrations.
TRADEKIT_EXPORT void Subscribe4TradeInfo(unsigned mask, ISyncInfoListener* listener);
// Fetches the logged-in user's capital again. Returns 1.
TRADEKIT_EXPORT int Sync();

}  // namespace tradeKit
