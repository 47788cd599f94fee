#include "queries/OrderBatches.h"

using qvEngine::RefPtr;
using qvtrader::CQryHistroySubmitCmd;
using qvtrader::CQryHistroyTradedCmd;

CQrySubmitNewCmd::CQrySubmitNewCmd(const std::set<int>& users, unsigned fromDay, unsigned toDay)
    : CQueryBatch(users, 2013, false), from_(fromDay), to_(toDay) {}

CQrySubmitNewCmd::~CQrySubmitNewCmd() = default;

RefPtr<CQryHistroySubmitCmd> CQrySubmitNewCmd::MakeCommand(int user) {
    return new CQryHistroySubmitCmd(user, from_, to_, summary_.get());
}

CQryTradedNewCmd::CQryTradedNewCmd(const std::set<int>& users, unsigned fromDay, unsigned toDay)
    : CQueryBatch(users, 2041, false), from_(fromDay), to_(toDay) {}

CQryTradedNewCmd::~CQryTradedNewCmd() = default;

RefPtr<CQryHistroyTradedCmd> CQryTradedNewCmd::MakeCommand(int user) {
    return new CQryHistroyTradedCmd(user, from_, to_, summary_.get());
}
