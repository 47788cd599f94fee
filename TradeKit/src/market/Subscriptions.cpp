// The exported subscription calls, handed to the library's keeper of subscriptions.
#include "TradeKit/MarketData.h"
#include "market/RTMarketStub.h"

namespace tradeKit {

namespace {

// Requester numbers are ints; the exported calls take them as unsigned long.
int Requester(unsigned long requester) {
    return static_cast<int>(requester);
}

}  // namespace

void SubSpecMarket(const std::set<std::string>& ids, unsigned long requester) {
    TheRTMarketStub().Subscribe(Requester(requester), ids);
}

void SubSpecMarket(const std::string& id, unsigned long requester) {
    TheRTMarketStub().Subscribe(Requester(requester), {id});
}

void unSubSpecMarket(const std::set<std::string>& ids, unsigned long requester) {
    if (ids.empty()) {
        TheRTMarketStub().UnsubscribeAll(Requester(requester));
    } else {
        TheRTMarketStub().Unsubscribe(Requester(requester), ids);
    }
}

unsigned long SetSubMarketFlag(unsigned long requester, unsigned long flag) {
    return TheRTMarketStub().SetSubMarketFlag(requester, flag);
}

}  // namespace tradeKit
