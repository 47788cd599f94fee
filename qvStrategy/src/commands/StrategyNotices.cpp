#include "StrategyNotices.h"

#include "StrategyCommand.h"
#include "StrategyImpl.h"
#include "qvEngine/json/JsonRead.h"

namespace strategy {

namespace JsonRead = qvEngine::JsonRead;

int CNotifyCmd::ProcessFeedback(Json::Value& push) {
    const Json::Value& notice = JsonRead::At(push, 1);
    int type = 0;
    int argument = 0;
    StrategyImpl* node = CStrategyCommand::Node();
    if (node == nullptr || !JsonRead::TryInt(JsonRead::At(notice, 0), &type) ||
        !JsonRead::TryInt(JsonRead::At(notice, 1), &argument)) {
        return 2;
    }
    switch (type) {
        case NOTIFY_STRATEGY_EXECUTED:
            node->OnStrategyExecuted(argument);
            break;
        case NOTIFY_STRATEGY_LINKED:
            node->NotifyLinkedStrategies(argument);
            break;
        case NOTIFY_STRATEGY_SPECIAL:
            node->QuerySpcStrategies(argument, nullptr);
            break;
        default:
            break;
    }
    return 2;
}

}  // namespace strategy
