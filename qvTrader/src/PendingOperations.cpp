// Operations whose commands the module does not have yet: each logs that it is not available and
// reports "not sent" (a batch query returns no batch), so callers take the path of a broken link
// rather than wait for an answer that cannot come.
#include "qvTraderImpl.h"

CQryPositionNewCmd* qvTraderImpl::QueryPositionsOfUsers(const std::set<int>&, Observer*) {
    NotAvailable("查询多用户持仓");
    return nullptr;
}

int qvTraderImpl::QueryPositions(int, Observer*) {
    return NotAvailable("查询持仓");
}

CQrySubmitNewCmd* qvTraderImpl::QueryHistorySubmitsOfUsers(const std::set<int>&,
                                                           unsigned,
                                                           unsigned,
                                                           Observer*) {
    NotAvailable("查询多用户历史委托");
    return nullptr;
}

int qvTraderImpl::QueryHistorySubmits(int, unsigned, unsigned, Observer*) {
    return NotAvailable("查询历史委托");
}

int qvTraderImpl::QuerySubmits(int, Observer*) {
    return NotAvailable("查询委托");
}

CQryTradedNewCmd* qvTraderImpl::QueryHistoryTradedOfUsers(const std::set<int>&,
                                                          unsigned,
                                                          unsigned,
                                                          Observer*) {
    NotAvailable("查询多用户历史成交");
    return nullptr;
}

int qvTraderImpl::QueryHistoryTraded(int, unsigned, unsigned, Observer*) {
    return NotAvailable("查询历史成交");
}

int qvTraderImpl::QueryTraded(int, Observer*) {
    return NotAvailable("查询成交");
}

CQryCapitalNewCmd* qvTraderImpl::QueryCapitalOfUsers(const std::set<int>&, Observer*) {
    NotAvailable("查询多用户资金");
    return nullptr;
}

int qvTraderImpl::QueryCapital(int, Observer*) {
    return NotAvailable("查询资金");
}

int qvTraderImpl::QueryStrategyPeaks(const std::list<SStrategyPeakKey>&, Observer*) {
    return NotAvailable("查询策略峰值");
}

int qvTraderImpl::QueryCapInOut(int, unsigned, unsigned, Observer*) {
    return NotAvailable("查询出入金");
}
