// Conversions of the trading module's shared records into the records the UI module reads.
// Fields that a conversion does not name keep the values the target held.
#pragma once

#include <vector>

#include "TradeKit/records/Deal.h"
#include "TradeKit/records/Order.h"
#include "TradeKit/records/Position.h"
#include "TradeKit/records/PositionKeys.h"
#include "qvEngine/records/SPos.h"
#include "qvEngine/records/SPositionInfo.h"
#include "qvEngine/records/SSubmitInfo.h"
#include "qvEngine/records/STradedInfo.h"

namespace tradeKit {

void ToOrder(Order& order, const qvEngine::SSubmitInfo& info);
// Domestic fills name closes of today and yesterday (and a close's side is the position's
// opposite); other fills keep side and open kind as given.
void ToDeal(Deal& deal, const qvEngine::STradedInfo& info);
// The whole position with one entry per open lot; OrderId and ContractNo are left as they are.
void ToPosition(Position& position, const qvEngine::SPositionInfo& info);
// One Position per open lot, appended; a position without lots adds nothing.
void ToLotPositions(std::vector<Position>& out, const qvEngine::SPositionInfo& info);

// The core library's key of the position a key names (a PosKey_D names its whole position).
qvEngine::SPos ToSPos(const PositionKey& key);

}  // namespace tradeKit
