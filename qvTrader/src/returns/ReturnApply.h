// Bringing a user's orders, positions, fills, position legs and conditional orders up to date
// with one accepted return. Each step ends with the trade-sync notification it names. Without a
// registered trader node nothing happens.
#pragma once

#include "returns/ReturnRead.h"

class qvTraderImpl;

namespace qvtrader::returns {

// Order returns (3003) of an open (1) or close (2) order on a domestic exchange, and of any order
// on another exchange.
void OnOpenOrderReturn(qvTraderImpl& node, const SReturn& ret);
void OnCloseOrderReturn(qvTraderImpl& node, const SReturn& ret);
void OnForeignOrderReturn(qvTraderImpl& node, const SReturn& ret);
// Clear (4), cancel all (5) and reverse (7).
void OnActionReturn(qvTraderImpl& node, const SReturn& ret, int operation);
// "cond_type" 7: the legs kept for the return's position.
void OnLegsEdited(qvTraderImpl& node, const SReturn& ret);
// "cond_order_type" 1 or 2: a conditional order waiting on the server, or leaving.
void OnConditionalOrder(qvTraderImpl& node, const SReturn& ret);

// Trade returns (3000).
void OnOpenTrade(qvTraderImpl& node, const SReturn& ret);
void OnCloseTrade(qvTraderImpl& node, const SReturn& ret);
void OnForeignTrade(qvTraderImpl& node, const SReturn& ret, int operation);

// Sets the legs of a key; two null legs for a key nobody keeps add nothing.
void SetLegs(qvTraderImpl& node,
             int user,
             const PositionLegsKey& key,
             const qvEngine::RefPtr<WinlossStrategy>& takeProfit,
             const qvEngine::RefPtr<WinlossStrategy>& stopLoss);

}  // namespace qvtrader::returns
