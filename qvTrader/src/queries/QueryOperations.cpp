// The node's slots that send the capital, position, capital-movement, order and fill queries and
// run their per-user batches.
#include "queries/CapitalBatches.h"
#include "queries/OrderBatches.h"
#include "queries/StrategyPeakCmd.h"
#include "qvTraderImpl.h"

using qvEngine::RefPtr;

namespace {

// The batch while the runner still holds it; null when it ended inside the call (a send the link
// refused ends it at once, and its observers heard the summary): the caller never gets a batch
// that is already freed.
template <typename Batch>
Batch* StillRunning(const RefPtr<Batch>& batch) {
    return batch->referenceCount() > 1 ? batch.get() : nullptr;
}

}  // namespace

CQryPositionNewCmd* qvTraderImpl::QueryPositionsOfUsers(const std::set<int>& users,
                                                        Observer* observer) {
    RefPtr<CQryPositionNewCmd> batch = new CQryPositionNewCmd(users);
    RunInParallel(batch.get(), observer);
    return StillRunning(batch);
}

int qvTraderImpl::QueryPositions(int user, Observer* observer) {
    return Send(new qvtrader::CQryPositionCmd(user), observer);
}

CQryCapitalNewCmd* qvTraderImpl::QueryCapitalOfUsers(const std::set<int>& users,
                                                     Observer* observer) {
    RefPtr<CQryCapitalNewCmd> batch = new CQryCapitalNewCmd(users, 1);
    RunInParallel(batch.get(), observer);
    return StillRunning(batch);
}

int qvTraderImpl::QueryCapital(int user, Observer* observer) {
    return Send(new qvtrader::CQryCapitalCmd(user), observer);
}

int qvTraderImpl::QueryCapInOut(int user, unsigned fromTime, unsigned toTime, Observer* observer) {
    return Send(new qvtrader::CQryCapInOutCmd(user, fromTime, toTime), observer);
}

CQrySubmitNewCmd* qvTraderImpl::QueryHistorySubmitsOfUsers(const std::set<int>& users,
                                                           unsigned fromDay,
                                                           unsigned toDay,
                                                           Observer* observer) {
    RefPtr<CQrySubmitNewCmd> batch = new CQrySubmitNewCmd(users, fromDay, toDay);
    RunInParallel(batch.get(), observer);
    return StillRunning(batch);
}

int qvTraderImpl::QueryHistorySubmits(int user,
                                      unsigned fromDay,
                                      unsigned toDay,
                                      Observer* observer) {
    return Send(new qvtrader::CQryHistroySubmitCmd(user, fromDay, toDay), observer);
}

int qvTraderImpl::QuerySubmits(int user, Observer* observer) {
    return Send(new qvtrader::CQrySubmitCmd(user), observer);
}

CQryTradedNewCmd* qvTraderImpl::QueryHistoryTradedOfUsers(const std::set<int>& users,
                                                          unsigned fromDay,
                                                          unsigned toDay,
                                                          Observer* observer) {
    RefPtr<CQryTradedNewCmd> batch = new CQryTradedNewCmd(users, fromDay, toDay);
    RunInParallel(batch.get(), observer);
    return StillRunning(batch);
}

int qvTraderImpl::QueryHistoryTraded(int user,
                                     unsigned fromDay,
                                     unsigned toDay,
                                     Observer* observer) {
    return Send(new qvtrader::CQryHistroyTradedCmd(user, fromDay, toDay), observer);
}

int qvTraderImpl::QueryTraded(int user, Observer* observer) {
    return Send(new qvtrader::CQryTradedCmd(user), observer);
}

int qvTraderImpl::QueryStrategyPeaks(const std::list<SStrategyPeakKey>& keys, Observer* observer) {
    RefPtr<qvtrader::CQryStrategyPeakCmd> command = new qvtrader::CQryStrategyPeakCmd(keys);
    const int sent = Send(command.get(), observer);
    if (sent != CMD_RET_SENT) {
        command->FailLeft();  // a dropped command is never answered: its legs may be asked again
    }
    return sent;
}
