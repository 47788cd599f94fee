// Loading and synchronising users' data: the rate, settlement and capital queries of each user,
// run by hostLib's grouped and parallel runners.
#include <list>
#include <vector>

#include "hostLib/ParallelCommand.h"
#include "hostLib/ParallelCommunicate.h"
#include "qvEngine/Log.h"
#include "qvTraderImpl.h"

using hostLib::ICommand;
using qvEngine::RefPtr;

namespace {

// The first group of a user's load: a query per data flag, in this order.
struct SRateQuery {
    unsigned Flag;
    int Code;
};
constexpr SRateQuery kFirstGroup[] = {
    {USER_DATA_MARGIN, qvtrader::QUERY_USER_MARGIN},
    {USER_DATA_COMMISSION, qvtrader::QUERY_USER_COMMISSION},
    {USER_DATA_EXCHANGE_RATE, qvtrader::QUERY_USER_CURRENCY_RATE},
    {USER_DATA_SETTLEMENT_LIST, qvtrader::QUERY_SETTLEMENT_LIST},
};
// The second group: the data the local capital computation applies, in this order.
constexpr int kSecondGroup[] = {qvtrader::QUERY_POSITIONS_FOR_CAPITAL, qvtrader::QUERY_SUBMITS,
                                qvtrader::QUERY_CAPITAL};

// Phase flags of a recomputation that skips the rate queries.
constexpr unsigned kSkipRatesPhase = 0x17;

struct SUserGroups {
    int User = 0;
    bool CalcCapital = false;
    std::list<RefPtr<ICommand>> First;
    std::list<RefPtr<ICommand>> Second;
    RefPtr<ICommand> Final;
};

}  // namespace

int qvTraderImpl::LoadUsersData(const std::set<SUserSyncParam>& params, Observer* observer) {
    // Every command is made first: a load that cannot fetch everything it was asked for is not
    // sent at all, so nobody mistakes part of the data for all of it.
    std::vector<SUserGroups> users;
    bool complete = true;
    for (const SUserSyncParam& param : params) {
        SUserGroups groups;
        groups.User = param.UserId;
        for (const SRateQuery& query : kFirstGroup) {
            if ((param.Flags & query.Flag) == 0) {
                continue;
            }
            RefPtr<ICommand> command = commands_->NewUserQuery(query.Code, param.UserId);
            complete = complete && command;
            if (command && query.Code == qvtrader::QUERY_USER_CURRENCY_RATE) {
                command->addObserver(this);
            }
            groups.First.push_back(command);
        }
        if ((param.Flags & USER_DATA_CALC_CAPITAL) != 0) {
            groups.CalcCapital = true;
            groups.Final = commands_->NewCapitalComputation(param.UserId);
            auto* collector = dynamic_cast<qvEngine::IObserver*>(groups.Final.get());
            complete = complete && collector != nullptr;
            for (int code : kSecondGroup) {
                RefPtr<ICommand> command = commands_->NewUserQuery(code, param.UserId);
                complete = complete && command;
                if (command) {
                    command->addObserver(collector);
                }
                groups.Second.push_back(command);
            }
        }
        users.push_back(std::move(groups));
    }
    if (!complete) {
        return NotAvailable("加载用户数据");
    }

    RefPtr<hostLib::CParallelCommand> parallel = new hostLib::CParallelCommand;
    for (SUserGroups& groups : users) {
        if (!groups.First.empty()) {
            parallel->PushbackGroupCmd(groups.First, nullptr);
        }
        if (groups.CalcCapital) {
            const auto entry = capitals_.find(groups.User);
            if (entry != capitals_.end()) {
                entry->second.Loaded = 0;
            }
            parallel->PushbackGroupCmd(groups.Second, groups.Final.get());
        }
    }
    if (observer != nullptr) {
        parallel->addObserver(observer);
    }
    parallel->BuildRequest();
    return parallel->SendOut();
}

int qvTraderImpl::LoadUserData(const SUserSyncParam* param, Observer* observer) {
    if (param == nullptr) {
        return CMD_RET_DISCONNECTED;
    }
    return LoadUsersData({*param}, observer);
}

int qvTraderImpl::SyncUserData(const SUserSyncParam* param, Observer* observer) {
    if (param == nullptr) {
        return CMD_RET_DISCONNECTED;
    }
    if ((param->Flags & USER_DATA_CALC_CAPITAL) != 0) {
        RefPtr<hostLib::INewCommand> batch = commands_->NewCapitalRecomputation(
            param->UserId, param->Mode != 0 ? kSkipRatesPhase : 0);
        if (!batch) {
            return NotAvailable("重算用户资金");
        }
        capitals_[param->UserId].Loaded = 0;
        return RunInParallel(batch.get(), observer);
    }
    if ((param->Flags & USER_DATA_CAPITAL) != 0) {
        RefPtr<hostLib::INewCommand> batch = commands_->NewCapitalBatch({param->UserId}, 0);
        if (!batch) {
            return NotAvailable("查询用户资金");
        }
        return RunInParallel(batch.get(), observer);
    }
    if ((param->Flags & USER_DATA_CLEAR_QUEUE) != 0) {
        hostLib::CParallelCommunicate::Instance()->Clear();
    }
    return CMD_RET_SENT;
}
