// The submit gate: every order and account operation passes the behaviour-control check, is told
// to the stop recorder, and is then built and sent as one command.
#include "hostLib/CommandMgr.h"
#include "orders/OrderEntry.h"
#include "orders/SubmitRequest.h"
#include "qvEngine/records/StopLegPairs.h"
#include "qvTraderImpl.h"

using qvEngine::RefPtr;
using qvEngine::SSubmitInfo;

namespace {

// Cancellations, edits of attached legs and conditional orders are not kept as orders.
bool IsStoredAsOrder(const SSubmitInfo& info) {
    return info.OffsetFlag != qvEngine::OP_CANCEL && info.Kind != qvEngine::SK_STRATEGY &&
           info.Kind != qvEngine::SK_CONDITION;
}

}  // namespace

int qvTraderImpl::SubmitOperate(SSubmitInfo* info, Observer* observer) {
    if (info == nullptr) {
        return CMD_RET_DISCONNECTED;
    }
    if (submit_check_ != nullptr && !submit_check_(info)) {
        return CMD_RET_REFUSED;
    }
    if (std::string why; qvtrader::WritesLegs(*info) &&
                         !LegsCanBeSent(info->TakeProfit.get(), info->StopLoss.get(), why)) {
        qvtrader::RefuseLocally(why, observer);
        return CMD_RET_REFUSED;
    }
    if (submit_notify_ != nullptr) {
        submit_notify_(info);
    }
    RefPtr<hostLib::ICommand> command = commands_->NewSubmit(info);
    if (!command) {
        return NotAvailable("报单");
    }
    const std::string id = command->GetIdText();
    const int sent = Send(command.get(), observer);
    info->RequestId = id;
    if (sent != CMD_RET_SENT) {
        // The manager may have dropped it already; withdrawing again is harmless.
        StopCommand(id);
        return sent;
    }
    if (IsStoredAsOrder(*info)) {
        RefPtr<SSubmitInfo> copy = new SSubmitInfo(*info);
        copy->RequestId = id;
        copy->OrderStatus = qvEngine::OS_SUBMITTED;
        copy->VolRemain = copy->VolTotalOriginal;
        GetSubmitInfos(info->Initiator).Add(copy.get());
        NoteChangedOrder(info->Initiator, id);
    }
    NotifyTradeSync(info->Initiator, TRADE_SYNC_SUBMIT);
    return sent;
}
