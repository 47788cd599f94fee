#include "MarketResults.h"

namespace market {

QryVarietyParam::~QryVarietyParam() = default;
ETimeZoneParam::~ETimeZoneParam() = default;
TradingdayParam::~TradingdayParam() = default;
TradingSigParam::~TradingSigParam() = default;
TradeDateParam::~TradeDateParam() = default;

}  // namespace market
