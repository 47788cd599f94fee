// Operations whose commands the module does not have yet: each logs that it is not available and
// reports "not sent" (a batch query returns no batch), so callers take the path of a broken link
// rather than wait for an answer that cannot come.
#include "qvTraderImpl.h"

int qvTraderImpl::QueryCommissionTmpls(Observer*) {
    return NotAvailable("获取手续费模板");
}

int qvTraderImpl::OperateCommissionTmpl(const CommissionOperate*, Observer*) {
    NotAvailable("操作手续费模板");
    return CMD_RET_DISCONNECTED;
}

int qvTraderImpl::ApplyCommissionTmpl(int,
                                      const std::vector<int>&,
                                      const std::set<int>&,
                                      Observer*) {
    return NotAvailable("应用手续费模板");
}

int qvTraderImpl::QueryCommissionChangeUsers(Observer*) {
    return NotAvailable("查询手续费变更用户");
}

int qvTraderImpl::QueryMarginTmpls(Observer*) {
    return NotAvailable("获取保证金模板");
}

int qvTraderImpl::OperateMarginTmpl(MarginOperate*, Observer*) {
    return NotAvailable("操作保证金模板");
}

int qvTraderImpl::ApplyMarginTmpl(int, const std::vector<int>&, const std::set<int>&, Observer*) {
    return NotAvailable("应用保证金模板");
}

int qvTraderImpl::QueryMarginChangeUsers(Observer*) {
    return NotAvailable("查询保证金变更用户");
}

int qvTraderImpl::QuerySettlements(SSettlementQuery, Observer*) {
    return NotAvailable("获取用户结算单");
}

int qvTraderImpl::QuerySettlementList(int, Observer*) {
    return NotAvailable("获取结算单列表");
}

int qvTraderImpl::ConfirmSettlement(int, Observer*) {
    return NotAvailable("确认结算单");
}

int qvTraderImpl::QueryTradeBroadcasts(int, Observer*) {
    return NotAvailable("获取交易直播列表");
}
