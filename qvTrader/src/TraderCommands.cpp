#include "TraderCommands.h"

#include "commands/SubmitOperateCmd.h"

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

qvEngine::RefPtr<hostLib::ICommand> TraderCommands::NewUserQuery(int, int) {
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
