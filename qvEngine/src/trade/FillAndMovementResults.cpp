// Out-of-line members of the fill and capital-movement result records.
#include "qvEngine/trade/FillAndMovementResults.h"

TradedParam::TradedParam() = default;
TradedParam::~TradedParam() = default;

CapInOutParam::CapInOutParam() = default;
CapInOutParam::~CapInOutParam() = default;
