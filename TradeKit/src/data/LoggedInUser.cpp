#include "data/LoggedInUser.h"

#include <limits>

#include "TradeKit/TradeData.h"
#include "nodes/Nodes.h"
#include "qvEngine/Log.h"
#include "qvEngine/MandatoryInfo.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/nodes/qvTrader.h"

namespace tradeKit {

int UserId() {
    qvNetwork* network = NetworkNode("UserId");
    if (network == nullptr) {
        return 0;
    }
    SMandatoryInfo* info = network->GetMandatoryInfo();
    return info != nullptr ? info->InvestorId : 0;
}

namespace data {

int64_t Saturate(bool negative, const char* operation) {
    qvEngine::CLog::instance()->Error("[TradeKit ] [金额溢出: %s]", operation);
    return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}

SCapitalParam* FindUserCapital(int currency) {
    qvTrader* trader = TraderNode("FindCapital");
    return trader != nullptr ? trader->FindCapital(UserId(), currency) : nullptr;
}

int64_t AddMoney(int64_t a, int64_t b, const char* operation) {
    int64_t sum;
    return __builtin_add_overflow(a, b, &sum) ? Saturate(b < 0, operation) : sum;
}

int64_t MulMoney(int64_t a, int64_t b, const char* operation) {
    int64_t product;
    return __builtin_mul_overflow(a, b, &product) ? Saturate((a < 0) != (b < 0), operation)
                                                  : product;
}

}  // namespace data
}  // namespace tradeKit
