// The two commands that collect a user's positions, orders and capital from their queries and
// hand them, all at once, to the trader node's stores when they are released:
//
// - CCalcUsrCapCmd, the final command of a user's loading group (LoadUsersData): it observes the
//   group's position (2195), order (2013) and capital (2012) queries; hostLib releases it once
//   every member of the group has ended.
// - CCalcUsrCapNewCmd, the per-user batch of a refresh (SyncUserData) on the parallel runner: it
//   first asks for the margin (2029), commission (2020) and currency (2201) rates (unless it
//   starts with those marked as answered), then for the positions, orders and capital.
//
// Only the parts whose query answered successfully are written, merged with what returns changed
// while the queries ran (capital/ReloadMerge.h); a part that failed or never
// answered leaves the user's stored data of that part as it was. A refresh that timed out or was
// stopped writes nothing at all. After applying, an investor client recomputes the capital; the
// user's capital entry is marked loaded and the trade-sync observers hear
// TRADE_SYNC_CAPITAL | TRADE_SYNC_POSITION | TRADE_SYNC_SUBMIT. Nothing is applied once the trader
// or the client-base node has left the registry (shut-down).
#pragma once

#include <list>
#include <map>
#include <string>

#include "hostLib/Command.h"
#include "hostLib/ParallelCommunicate.h"
#include "qvEngine/ObserverInterfaces.h"
#include "qvEngine/PnPNetUser.h"
#include "qvEngine/trade/QueryResults.h"

namespace qvtrader {

// What the queries of one user answered, part by part.
class CUserDataCollector {
public:
    // Begins a reload of the user's positions and orders on the registered node.
    explicit CUserDataCollector(int user);
    CUserDataCollector(const CUserDataCollector&) = delete;
    CUserDataCollector& operator=(const CUserDataCollector&) = delete;

    // Keeps a successful order (2013), capital (2012) or position (2195) result; true for those
    // three codes whatever their outcome.
    bool Collect(FeedbackParam* param);
    // Writes the parts that answered into the stores; aborted: writes none of them.
    void Apply(bool aborted);

    int UserId() const { return user_; }

private:
    int user_;
    bool has_orders_ = false;
    bool has_capital_ = false;
    bool has_positions_ = false;
    bool reloading_ = false;  // the node counts this reload until Apply
    qvEngine::SubmitInfos orders_;
    std::list<PositionLegs> strategies_;
    std::list<qvEngine::Prefill> prefills_;
    int base_currency_ = -1;
    std::map<int, qvEngine::RefPtr<SCapitalParam>> capitals_;
    qvEngine::PositionInfos positions_;
};

class CCalcUsrCapCmd : public hostLib::ICommand, public qvEngine::IFeedbackObserver {
public:
    explicit CCalcUsrCapCmd(int user) : collector_(user) {}
    ~CCalcUsrCapCmd() override;

    // Never sent, never answered.
    int ProcessFeedback(Json::Value&) override { return 2; }
    void BuildRequest() override {}
    std::string GetDescription() override { return std::string(); }
    int GetCmdStatus() override { return 0; }

    void Update(FeedbackParam* param) override { collector_.Collect(param); }
    using qvEngine::IFeedbackObserver::Update;

    int UserId() const { return collector_.UserId(); }

private:
    CUserDataCollector collector_;
};

class CCalcUsrCapNewCmd : public hostLib::INewCommand,
                          public qvEngine::IFeedbackObserver,
                          public qvEngine::IBasicFeedbackObserver,
                          public IPnPNetUser {
public:
    // Phase flags.
    enum : unsigned {
        PHASE_COMMISSION = 0x1,  // commission rates answered
        PHASE_MARGIN = 0x2,      // margin rates answered
        PHASE_EXCHANGE = 0x4,    // currency rates answered
        PHASE_RATES_ASKED = 0x10,
        PHASE_TIMED_OUT = 0x20,
        PHASE_RATES_DONE = 0x17,  // a refresh that skips the rate queries starts here
    };

    // Registers itself as a user of the query link while it lives.
    CCalcUsrCapNewCmd(int user, unsigned phase);
    ~CCalcUsrCapNewCmd() override;

    int NextCommands(int limit, std::list<qvEngine::RefPtr<hostLib::ICommand>>& out) override;
    void OnCommandTimeout(const hostLib::ICommand* command) override;
    bool IsSameAs(const hostLib::INewCommand* other) override;

    void Update(FeedbackParam* param) override;
    void Update(qvEngine::SBasicFeedback& feedback) override;
    using qvEngine::IFeedbackObserver::Update;

    int UserId() const { return collector_.UserId(); }
    unsigned Phase() const { return phase_; }

private:
    // Attaches this batch and copies its observers onto a command it issues.
    void Adopt(hostLib::ICommand& command);

    CUserDataCollector collector_;
    unsigned phase_;
    bool aborted_ = false;  // a query could not be made: nothing is applied
};

}  // namespace qvtrader
