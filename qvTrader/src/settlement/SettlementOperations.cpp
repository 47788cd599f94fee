// The trader node's settlement operations: each sends one command of settlement/SettlementCmds.h.
#include "qvTraderImpl.h"
#include "settlement/SettlementCmds.h"

int qvTraderImpl::QuerySettlements(SSettlementQuery query, Observer* observer) {
    auto* command = new qvtrader::CQrySettlementsCmd;
    command->SetQuery(query);
    return Send(command, observer);
}

int qvTraderImpl::QuerySettlementList(int user, Observer* observer) {
    return Send(new qvtrader::CSettlementListCmd(user), observer);
}

int qvTraderImpl::ConfirmSettlement(int user, Observer* observer) {
    return Send(new qvtrader::CSettlementConfirmCmd(user), observer);
}

int qvTraderImpl::QueryTradeBroadcasts(int kind, Observer* observer) {
    return Send(new qvtrader::CTradeBroadcastCmd(kind), observer);
}
