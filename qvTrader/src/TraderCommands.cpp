#include "TraderCommands.h"

#include "capital/CapitalCollectors.h"
#include "commands/SubmitOperateCmd.h"
#include "notify/NotifyCmd.h"
#include "rates/UserRateCmds.h"
#include "settlement/SettlementCmds.h"

namespace qvtrader {

TraderCommands::~TraderCommands() = default;

qvEngine::RefPtr<hostLib::ICommand> TraderCommands::NewNotificationProcessor() {
    return new CNotifyCmd;
}

qvEngine::RefPtr<hostLib::ICommand> TraderCommands::NewReturnProcessor() {
    return nullptr;
}

qvEngine::RefPtr<hostLib::ICommand> TraderCommands::NewSubmit(qvEngine::SSubmitInfo* info) {
    return new CSubmitOperateCmd(info);
}

qvEngine::RefPtr<hostLib::ICommand> TraderCommands::NewUserQuery(int code, int user) {
    switch (code) {
        case QUERY_SETTLEMENT_LIST:
            return new CSettlementListCmd(user);
        case QUERY_USER_MARGIN:
            return new CQryUsrMarginCmd(user);
        case QUERY_USER_COMMISSION:
            return new CQryUsrCommissionCmd(user);
        case QUERY_USER_CURRENCY_RATE:
            return new CQryUsrCurrencyRateCmd(user);
        default:
            return nullptr;
    }
}

qvEngine::RefPtr<hostLib::ICommand> TraderCommands::NewCapitalComputation(int user) {
    return new CCalcUsrCapCmd(user);
}

qvEngine::RefPtr<hostLib::INewCommand> TraderCommands::NewCapitalRecomputation(int user,
                                                                               unsigned phase) {
    return new CCalcUsrCapNewCmd(user, phase);
}

qvEngine::RefPtr<hostLib::INewCommand> TraderCommands::NewCapitalBatch(const std::set<int>&, int) {
    return nullptr;
}

}  // namespace qvtrader
