// Order entry's slots of the trader node and what the submit gate asks of it.
#include "orders/OrderEntry.h"

#include "commands/CancelPendingOrderCmd.h"
#include "orders/SubmitRequest.h"
#include "qvEngine/Log.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvTraderImpl.h"

namespace qvtrader {

void RefuseLocally(const std::string& why, qvEngine::IObserver* observer) {
    qvEngine::CLog::instance()->Error("[Trader ] [报单未发送: " + why + "]");
    if (auto* texts = dynamic_cast<qvEngine::IBasicStrObserver*>(observer)) {
        texts->Update(why);
    }
}

}  // namespace qvtrader

int qvTraderImpl::CancelPendingOrders(const std::set<std::string>& orderIds, Observer* observer) {
    return Send(new qvtrader::CCancelPendingOrderCmd(orderIds), observer);
}
