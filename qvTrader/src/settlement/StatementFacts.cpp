#include "settlement/StatementFacts.h"

#include "qvEngine/nodes/qvClientMisc.h"
#include "qvEngine/nodes/qvMarket.h"
#include "qvEngine/nodes/qvNetwork.h"
#include "qvEngine/nodes/qvTrader.h"
#include "qvEngine/qvCore.h"
#include "qvEngine/session/UserProfile.h"

namespace qvtrader {

StatementFacts::~StatementFacts() = default;

namespace {

const qvEngine::SUeser* Profile() {
    qvClientMisc* misc = qvGetNode<qvClientMisc>(NODE_CLIENT_MISC);
    return misc != nullptr ? misc->GetUserProfile() : nullptr;
}

}  // namespace

int NodeStatementFacts::LoggedInInvestor() const {
    qvNetwork* network = qvGetNode<qvNetwork>(NODE_NETWORK);
    const SMandatoryInfo* info = network != nullptr ? network->GetMandatoryInfo() : nullptr;
    return info != nullptr ? info->InvestorId : 0;
}

std::string NodeStatementFacts::ProfileName() const {
    const qvEngine::SUeser* profile = Profile();
    return profile != nullptr ? profile->name : std::string();
}

std::string NodeStatementFacts::ProfileUserName() const {
    const qvEngine::SUeser* profile = Profile();
    return profile != nullptr ? profile->username : std::string();
}

int NodeStatementFacts::PriceDecimals(const std::string& instrument) const {
    qvMarket* market = qvGetNode<qvMarket>(NODE_MARKET);
    return market != nullptr ? market->GetPriceDotCount(instrument) : -1;
}

int NodeStatementFacts::Currency(const std::string& instrument) const {
    qvMarket* market = qvGetNode<qvMarket>(NODE_MARKET);
    return market != nullptr ? market->GetCurrency(instrument) : -1;
}

double NodeStatementFacts::ExchangeRate(int user, int currency) const {
    qvTrader* trader = qvGetNode<qvTrader>(NODE_TRADER);
    return trader != nullptr ? trader->GetExchangeRate(user, currency) : 1.0;
}

}  // namespace qvtrader
