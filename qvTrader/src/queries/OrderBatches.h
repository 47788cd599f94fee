// The per-user batches of the order and fill queries of past trading days. Each keeps the query
// link open while it lives; a stopped batch sends no summary.
#pragma once

#include <set>

#include "queries/OrderQueryCmds.h"
#include "queries/QueryBatch.h"

class CQrySubmitNewCmd : public qvtrader::CQueryBatch<qvtrader::CQryHistroySubmitCmd, SubmitParam>,
                         public qvtrader::QueryLinkUser {
public:
    CQrySubmitNewCmd(const std::set<int>& users, unsigned fromDay, unsigned toDay);
    ~CQrySubmitNewCmd() override;

protected:
    qvEngine::RefPtr<qvtrader::CQryHistroySubmitCmd> MakeCommand(int user) override;

private:
    unsigned from_;
    unsigned to_;
};

class CQryTradedNewCmd : public qvtrader::CQueryBatch<qvtrader::CQryHistroyTradedCmd, TradedParam>,
                         public qvtrader::QueryLinkUser {
public:
    CQryTradedNewCmd(const std::set<int>& users, unsigned fromDay, unsigned toDay);
    ~CQryTradedNewCmd() override;

protected:
    qvEngine::RefPtr<qvtrader::CQryHistroyTradedCmd> MakeCommand(int user) override;

private:
    unsigned from_;
    unsigned to_;
};
