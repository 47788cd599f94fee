// The node operations order entry uses, behind one interface so that the entries can run against
// a recording desk in tests and the fuzz target. The library's desk reaches the nodes afresh on
// every call; a missing node gives the failure value (nothing sent, nothing found).
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/records/SPos.h"

namespace qvEngine {
struct SSubmitInfo;
struct SPositionInfo;
class SubmitInfos;
}  // namespace qvEngine
struct SCapitalParam;

namespace tradeKit {

class OrderDesk {
public:
    virtual ~OrderDesk();

    virtual int InvestorId() = 0;
    virtual uint32_t ServerTime() = 0;
    virtual uint32_t TickCount() = 0;

    virtual int IsDomesticExchange(const std::string& code) = 0;
    virtual int Currency(const std::string& code) = 0;
    virtual int ExchangeUnit(const std::string& code) = 0;
    virtual int PriceDotCount(const std::string& code) = 0;
    virtual int64_t MinPriceUnit(const std::string& code) = 0;

    // The trader node's SubmitOperate: an ECMDRetCode.
    virtual int SubmitOperate(qvEngine::SSubmitInfo* info, qvEngine::IObserver* observer) = 0;
    virtual qvEngine::SSubmitInfo* FindSubmitInfo(int user, const std::string& requestId) = 0;
    // The user's orders, or null without a trader node.
    virtual qvEngine::SubmitInfos* SubmitInfosOf(int user) = 0;
    virtual qvEngine::SPositionInfo* FindPositionInfo(int user, const qvEngine::SPos& pos) = 0;
    virtual SCapitalParam* FindCapital(int user, int currency) = 0;
    virtual double ExchangeRate(int user, int currency) = 0;
    virtual std::pair<double, double> MarginRate(int user, const std::string& code, int kind) = 0;
    virtual void AddTradeSyncObserver(qvEngine::ITradeSyncObserver* observer, unsigned kinds) = 0;
    // The instrument's last price from the market node (0 without one).
    virtual int64_t LastPrice(const std::string& code);
};

// The desk the entries use: the one set for a test, else the library's.
OrderDesk& TheOrderDesk();
// Replaces the desk (null restores the library's); the caller keeps ownership.
void SetOrderDeskForTest(OrderDesk* desk);

}  // namespace tradeKit
