#include "queries/CapitalBatches.h"

using qvEngine::RefPtr;
using qvtrader::CQryCapitalCmd;
using qvtrader::CQryPositionCmd;

CQryCapitalNewCmd::CQryCapitalNewCmd(const std::set<int>& users, int mode)
    : CQueryBatch(users, CQryCapitalCmd::kCode, true), mode_(mode) {}

CQryCapitalNewCmd::~CQryCapitalNewCmd() = default;

RefPtr<CQryCapitalCmd> CQryCapitalNewCmd::MakeCommand(int user) {
    return new CQryCapitalCmd(user, summary_.get());
}

int CQryCapitalNewCmd::Answer(bool usersRemain) {
    if (mode_ == 1) {
        return usersRemain ? 2 : 3;
    }
    return usersRemain ? 0 : 1;
}

CQryPositionNewCmd::CQryPositionNewCmd(const std::set<int>& users)
    : CQueryBatch(users, CQryPositionCmd::kCode, false) {}

CQryPositionNewCmd::~CQryPositionNewCmd() = default;

RefPtr<CQryPositionCmd> CQryPositionNewCmd::MakeCommand(int user) {
    return new CQryPositionCmd(user, summary_.get());
}
