// The per-user batches of the capital query (2012) and the aggregated position query (2005).
#pragma once

#include <set>

#include "queries/CapitalQueryCmds.h"
#include "queries/PositionQueryCmds.h"
#include "queries/QueryBatch.h"

// Mode 1 answers the runner 2 / 3 (users remain / none left), mode 0 answers 0 / 1. The summary is
// sent even after the batch was stopped.
class CQryCapitalNewCmd : public qvtrader::CQueryBatch<qvtrader::CQryCapitalCmd, CapitalParam> {
public:
    CQryCapitalNewCmd(const std::set<int>& users, int mode);
    ~CQryCapitalNewCmd() override;

    int Mode() const { return mode_; }

protected:
    qvEngine::RefPtr<qvtrader::CQryCapitalCmd> MakeCommand(int user) override;
    int Answer(bool usersRemain) override;

private:
    int mode_;
};

// A stopped position batch sends no summary.
class CQryPositionNewCmd : public qvtrader::CQueryBatch<qvtrader::CQryPositionCmd, PositionParam> {
public:
    explicit CQryPositionNewCmd(const std::set<int>& users);
    ~CQryPositionNewCmd() override;

protected:
    qvEngine::RefPtr<qvtrader::CQryPositionCmd> MakeCommand(int user) override;
};
