// The exported conditional-order calls.
#include "TradeKit/OrderEntry.h"
#include "TradeKit/Strategies.h"
#include "TradeKit/TradeData.h"
#include "nodes/Nodes.h"
#include "orders/OrderDesk.h"
#include "orders/TradeListenerStub.h"
#include "qvEngine/nodes/qvTrader.h"
#include "qvEngine/session/CommandTypes.h"
#include "strategies/PrefillOrders.h"
#include "strategies/PrefillStub.h"

namespace tradeKit {

namespace {

void SendPrefill(const qvEngine::Prefill& prefill, EPrefillRequest request, const char* failed) {
    qvTrader* trader = TraderNode(request == kNewPrefill ? "AddServerPrefill" : "UpServerPrefill");
    qvEngine::RefPtr<qvEngine::SSubmitInfo> info = PrefillSubmit(prefill, UserId(), request);
    const int sent = trader != nullptr ? trader->SubmitOperate(info.get(), &ThePrefillStub())
                                       : CMD_RET_DISCONNECTED;
    if (sent == CMD_RET_DISCONNECTED) {
        PushErrorPrompt(failed);
    }
}

}  // namespace

std::list<qvEngine::Prefill>& GetServerPrefills() {
    std::list<qvEngine::Prefill>& prefills = ThePrefillStub().Prefills();
    prefills.clear();
    if (qvTrader* trader = TraderNode("GetServerPrefills")) {
        const qvTrader::PrefillList& held = trader->GetPrefills(UserId());
        prefills.assign(held.begin(), held.end());
    }
    return prefills;
}

void AddServerPrefill(const qvEngine::Prefill& prefill) {
    SendPrefill(prefill, kNewPrefill, "创建条件单失败\n失败原因: 与交易网关的连接可能已断开");
}

void UpServerPrefill(const qvEngine::Prefill& prefill) {
    SendPrefill(prefill, kChangePrefill, "修改条件单失败\n失败原因: 与交易网关的连接可能已断开");
}

void RemoveServerPrefill(const std::string& id) {
    qvTrader* trader = TraderNode("RemoveServerPrefill");
    const int user = UserId();
    const qvEngine::Prefill* prefill = trader != nullptr ? trader->FindPrefill(user, id) : nullptr;
    if (prefill == nullptr) {
        return;
    }
    qvEngine::RefPtr<qvEngine::SSubmitInfo> info(new qvEngine::SSubmitInfo);
    info->RequestId = id;
    info->Initiator = user;
    info->Pos.InstrumentId = prefill->InstrumentId;
    info->OffsetFlag = qvEngine::OP_CANCEL;
    // The cancellation names its target: the gateway finds the conditional order by this id.
    info->EntryOrderRef = id;
    info->CreatedAt = TheOrderDesk().ServerTime();
    info->UpdatedAt = info->CreatedAt;
    if (trader->SubmitOperate(info.get(), &TheTradeListenerStub()) == CMD_RET_DISCONNECTED) {
        PushErrorPrompt("撤单失败\n失败原因: 与交易网关的连接可能已断开");
    }
}

void SubScribe4ServerPrefill(PrefillListener* listener) {
    ThePrefillStub().Subscribe(listener);
}

void UnSubScribe4ServerPrefill(PrefillListener* listener) {
    ThePrefillStub().Unsubscribe(listener);
}

}  // namespace tradeKit
