#include "TraderCommands.h"

#include "commands/SubmitOperateCmd.h"
#include "settlement/SettlementCmds.h"

namespace qvtrader {

TraderCommands::~TraderCommands() = default;

qvEngine::RefPtr<hostLib::ICommand> TraderCommands::NewNotificationProcessor() {
    return nullptr;
}

qvEngine::RefPtr<hostLib::ICommand> TraderCommands::NewReturnProcessor() {
    return nullptr;
}

qvEngine::RefPtr<hostLib::ICommand> TraderCommands::NewSubmit(qvEngine::SSubmitInfo* info) {
    return new CSubmitOperateCmd(info);
}

qvEngine::RefPtr<hostLib::ICommand> TraderCommands::NewUserQuery(int code, int user) {
    if (code == QUERY_SETTLEMENT_LIST) {
        return new CSettlementListCmd(user);
    }
    return nullptr;
}

qvEngine::RefPtr<hostLib::ICommand> TraderCommands::NewCapitalComputation(int) {
    return nullptr;
}

qvEngine::RefPtr<hostLib::INewCommand> TraderCommands::NewCapitalRecomputation(int, unsigned) {
    return nullptr;
}

qvEngine::RefPtr<hostLib::INewCommand> TraderCommands::NewCapitalBatch(const std::set<int>&, int) {
    return nullptr;
}

}  // namespace qvtrader
