// The node's slots that send the capital, position, capital-movement, order and fill queries and
// run their per-user batches.
#include "queries/CapitalBatches.h"
#include "qvTraderImpl.h"

using qvEngine::RefPtr;

CQryPositionNewCmd* qvTraderImpl::QueryPositionsOfUsers(const std::set<int>& users,
                                                        Observer* observer) {
    RefPtr<CQryPositionNewCmd> batch = new CQryPositionNewCmd(users);
    RunInParallel(batch.get(), observer);
    return batch.get();
}

int qvTraderImpl::QueryPositions(int user, Observer* observer) {
    return Send(new qvtrader::CQryPositionCmd(user), observer);
}

CQryCapitalNewCmd* qvTraderImpl::QueryCapitalOfUsers(const std::set<int>& users,
                                                     Observer* observer) {
    RefPtr<CQryCapitalNewCmd> batch = new CQryCapitalNewCmd(users, 1);
    RunInParallel(batch.get(), observer);
    return batch.get();
}

int qvTraderImpl::QueryCapital(int user, Observer* observer) {
    return Send(new qvtrader::CQryCapitalCmd(user), observer);
}

int qvTraderImpl::QueryCapInOut(int user, unsigned fromTime, unsigned toTime, Observer* observer) {
    return Send(new qvtrader::CQryCapInOutCmd(user, fromTime, toTime), observer);
}
