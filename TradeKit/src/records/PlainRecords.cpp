// The value members of the records that carry nothing but fields.
#include "TradeKit/records/AccountInfo.h"
#include "TradeKit/records/PositionKeys.h"
#include "TradeKit/records/RateItems.h"
#include "TradeKit/records/ServerAddr.h"
#include "TradeKit/records/StrategyRecords.h"
#include "ValueMembers.h"

namespace tradeKit {

TRADEKIT_VALUE_MEMBERS(AccountInfo);
TRADEKIT_VALUE_MEMBERS(PositionKey);
TRADEKIT_VALUE_MEMBERS(PosKey_D);
TRADEKIT_VALUE_MEMBERS(CommissionItem);
TRADEKIT_VALUE_MEMBERS(MarginItem);
TRADEKIT_VALUE_MEMBERS(StrategyAlertInfo);
TRADEKIT_VALUE_MEMBERS(SysStrategy);
TRADEKIT_VALUE_MEMBERS(SServerAddr);

}  // namespace tradeKit
