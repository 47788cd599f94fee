// Where the trader node gets the commands it sends. Each kind of command is made here, so the
// node's algorithms (the submit gate, the loading of users' data) stay apart from the commands'
// requests, and tests can hand the node commands of their own.
//
// A maker returns null for a command the module does not have yet; the node then sends nothing
// and reports the operation as not sent.
#pragma once

#include <set>

#include "hostLib/Command.h"
#include "hostLib/ParallelCommunicate.h"
#include "qvEngine/records/SSubmitInfo.h"

namespace qvtrader {

// Codes of the per-user queries a load sends.
enum EUserQuery : int {
    QUERY_USER_MARGIN = 2029,
    QUERY_USER_COMMISSION = 2020,
    QUERY_USER_CURRENCY_RATE = 2201,
    QUERY_SETTLEMENT_LIST = 2069,
    QUERY_POSITIONS_FOR_CAPITAL = 2195,
    QUERY_SUBMITS = 2013,
    QUERY_CAPITAL = 2012,
};

class TraderCommands {
public:
    virtual ~TraderCommands();

    // The processor of server notifications (push 10002).
    virtual qvEngine::RefPtr<hostLib::ICommand> NewNotificationProcessor();
    // The processor of order returns (3003) and trade returns (3000).
    virtual qvEngine::RefPtr<hostLib::ICommand> NewReturnProcessor();
    // The command that sends one order or account operation; it keeps info.
    virtual qvEngine::RefPtr<hostLib::ICommand> NewSubmit(qvEngine::SSubmitInfo* info);
    // One query of a user's data (EUserQuery).
    virtual qvEngine::RefPtr<hostLib::ICommand> NewUserQuery(int code, int user);
    // The command that applies a user's loaded positions, orders and capital once all three have
    // answered; it observes the three queries.
    virtual qvEngine::RefPtr<hostLib::ICommand> NewCapitalComputation(int user);
    // A recomputation of the user's capital on the parallel runner, starting at phaseFlags.
    virtual qvEngine::RefPtr<hostLib::INewCommand> NewCapitalRecomputation(int user,
                                                                           unsigned phaseFlags);
    // The capital query of a set of users on the parallel runner.
    virtual qvEngine::RefPtr<hostLib::INewCommand> NewCapitalBatch(const std::set<int>& users,
                                                                   int mode);
};

}  // namespace qvtrader
