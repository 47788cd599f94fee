// Conditional orders, system strategies and strategy alerts: the calls with which the user
// interface lists, places, changes and removes conditional orders, hears of their changes, shows
// the strategies the broker set for the account and reads, sets and deletes strategy alerts.
// Main thread only; failures go to the error-prompt callback (OrderEntry.h).
#pragma once

#include <list>
#include <map>
#include <set>
#include <string>

#include "TradeKit/records/Export.h"
#include "TradeKit/records/StrategyRecords.h"
#include "qvEngine/records/Prefill.h"

namespace tradeKit {

// Told when the logged-in user's conditional orders changed.
class TRADEKIT_EXPORT PrefillListener {
public:
    virtual void OnPrefillChange() = 0;
    virtual ~PrefillListener();
};

// A copy of the logged-in user's conditional orders, in the store's order; the list stays valid
// until the next call.
TRADEKIT_EXPORT std::list<qvEngine::Prefill>& GetServerPrefills();
// Places a new conditional order / sends the change of one (its Id names it).
TRADEKIT_EXPORT void AddServerPrefill(const qvEngine::Prefill& prefill);
TRADEKIT_EXPORT void UpServerPrefill(const qvEngine::Prefill& prefill);
// Deletes the logged-in user's conditional order with that request id; nothing for an unknown id.
TRADEKIT_EXPORT void RemoveServerPrefill(const std::string& id);
// Appends a listener (null is ignored; a second call makes it hear each change twice) / removes
// every occurrence of it. The library does not own listeners.
TRADEKIT_EXPORT void SubScribe4ServerPrefill(PrefillListener* listener);
TRADEKIT_EXPORT void UnSubScribe4ServerPrefill(PrefillListener* listener);

// Adds (out is not emptied) the id of every system strategy of the logged-in user: not
// user-defined, of the kinds 1 and 4 to 12.
TRADEKIT_EXPORT void GetSysStrategy(std::set<int>& out);
// The display record of a system strategy; the default record (TypeName empty) for an id that is
// not held or a user-defined strategy.
TRADEKIT_EXPORT SysStrategy GetSysStrategyInfo(int id);

// Empties out, then one entry per alert the strategy module holds, by strategy id.
TRADEKIT_EXPORT void GetStrategyAlert(std::map<int, StrategyAlertInfo>& out);
// Sets the alert of alert.StrategyId for the logged-in user (alert.Uid is set to that user).
TRADEKIT_EXPORT void SetStrategyAlert(StrategyAlertInfo& alert);
TRADEKIT_EXPORT void DelStrategyAlert(const std::set<int>& ids);

}  // namespace tradeKit
