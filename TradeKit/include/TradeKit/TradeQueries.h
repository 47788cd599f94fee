// The history queries of the trading library: orders and fills of a range of trading days and
// capital movements of a range of times. Each answer reaches its listener once, also when empty.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TradeKit/records/Deal.h"
#include "TradeKit/records/Export.h"
#include "TradeKit/records/IListener.h"
#include "TradeKit/records/Order.h"

namespace tradeKit {

// One capital movement.
struct TRADEKIT_EXPORT CashIORecord {
    int ChangeCode = 0;  // the answer does not carry it
    int64_t Delta = 0;   // the amount, in hundredths; negative for a withdrawal
    unsigned Aid = 0;
    unsigned CreatedAt = 0;  // seconds
    std::string Comment;
};

class TRADEKIT_EXPORT IOrderQueryListener : public IListener {
public:
    ~IOrderQueryListener() override;
    virtual void OnQueryOrder(std::vector<HistoryOrder> rows) = 0;
};

class TRADEKIT_EXPORT IDealQueryListener : public IListener {
public:
    ~IDealQueryListener() override;
    virtual void OnQueryDeal(std::vector<Deal> rows) = 0;
};

class TRADEKIT_EXPORT ICashIOQueryListener : public IListener {
public:
    ~ICashIOQueryListener() override;
    virtual void OnQueryCashIO(std::vector<CashIORecord> rows) = 0;
};

// Days are trading days as numbers yyyymmdd; times are seconds. A null listener still queries
// (a failure is still reported).
TRADEKIT_EXPORT void QueryOrder(int user, int fromDay, int toDay, IOrderQueryListener* listener);
TRADEKIT_EXPORT void QueryDeal(int user, int fromDay, int toDay, IDealQueryListener* listener);
TRADEKIT_EXPORT void QueryCashIO(int user,
                                 int fromTime,
                                 int toTime,
                                 ICashIOQueryListener* listener);

}  // namespace tradeKit
