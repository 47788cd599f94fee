// Bringing the trader node's stores to the state of a cancelled order: used when the gateway
// refuses an order and when an order return reports a cancellation. Without a registered trader
// node they do nothing.
#pragma once

#include <string>

struct RtnSubmit;

namespace qvtrader {

// Why the order leaves: a cancelled order is shown in the cancelled state (with the end-of-order
// notice) before it leaves; an order the gateway refused leaves as it is.
enum class LeaveCause { kCancelled, kRefused };

// A domestic open order: its legs are dropped and it leaves the store (a cancelled conditional
// order, not being in the store, leaves the conditional orders instead).
void OnOpenOrderCancelled(int user,
                          const std::string& requestId,
                          LeaveCause cause = LeaveCause::kCancelled);
// A domestic close order: the volumes it froze are released (the order's remaining lots on the
// position, the return's entry contracts on their lots) and it leaves the store.
void OnCloseOrderCancelled(int user,
                           const RtnSubmit& rtn,
                           LeaveCause cause = LeaveCause::kCancelled);
// An order on another exchange: its legs are dropped and it leaves the store.
void OnForeignOrderCancelled(int user,
                             const std::string& requestId,
                             LeaveCause cause = LeaveCause::kCancelled);
// An order the gateway reports cancelled in the answer of a cancellation, which may come before
// the order's cancellation return: a close order releases what it froze (with the entry
// contracts it was accepted with) as its return would; any other order leaves the store. The
// return that follows finds nothing left to do. False when the order is not in the store.
bool OnOrderWithdrawn(int user, const std::string& requestId);

}  // namespace qvtrader
