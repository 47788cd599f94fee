// The trader node's per-user fee operations: each sends one command of rates/UserRateCmds.h.
#include "qvTraderImpl.h"
#include "rates/UserRateCmds.h"

int qvTraderImpl::QueryUserCommissions(int user, Observer* observer) {
    return Send(new qvtrader::CQryUsrCommissionCmd(user), observer);
}

int qvTraderImpl::QueryUserCommissionAbstract(int user, Observer* observer) {
    return Send(new qvtrader::CQryUsrCommissionAbstractCmd(user), observer);
}

int qvTraderImpl::QueryUserCommissionTmpl(int user, Observer* observer) {
    return Send(new qvtrader::CQryUsrCommissionTmplCmd(user), observer);
}

int qvTraderImpl::QueryUserMargins(int user, Observer* observer) {
    return Send(new qvtrader::CQryUsrMarginCmd(user), observer);
}

int qvTraderImpl::QueryUserMarginAbstract(int user, Observer* observer) {
    return Send(new qvtrader::CQryUsrMarginAbstractCmd(user), observer);
}

int qvTraderImpl::QueryUserMarginTmpl(int user, Observer* observer) {
    return Send(new qvtrader::CQryUsrMarginTmplCmd(user), observer);
}
