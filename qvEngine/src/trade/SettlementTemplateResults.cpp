// Out-of-line members of the settlement and template result records (their type information lives
// once, in this library, so observers in other modules can tell them apart by dynamic type).
#include "qvEngine/trade/SettlementRecords.h"
#include "qvEngine/trade/TemplateResults.h"

QrySettlementsParam::QrySettlementsParam() = default;
QrySettlementsParam::~QrySettlementsParam() = default;
TradeBroadcastParam::TradeBroadcastParam() = default;
TradeBroadcastParam::~TradeBroadcastParam() = default;

TemplateApplyParam::TemplateApplyParam() = default;
TemplateApplyParam::~TemplateApplyParam() = default;
CommissionApplyParam::CommissionApplyParam() = default;
CommissionApplyParam::~CommissionApplyParam() = default;
MarginApplyParam::MarginApplyParam() = default;
MarginApplyParam::~MarginApplyParam() = default;

TemplateChangeParam::TemplateChangeParam() = default;
TemplateChangeParam::~TemplateChangeParam() = default;
CommissionChangeParam::CommissionChangeParam() = default;
CommissionChangeParam::~CommissionChangeParam() = default;
MarginChangeParam::MarginChangeParam() = default;
MarginChangeParam::~MarginChangeParam() = default;
