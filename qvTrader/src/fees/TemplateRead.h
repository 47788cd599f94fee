// Readers of the server's fee template lists and rate rows.
//
// A commission row names one product and one kind of deal in its last four elements:
// [..., product, kind name, turnover value, per-lot value], each value a number (every month) or
// an array of up to twelve month values. A margin row is [product, side, item 0, ..., item 7],
// each item an array of month values. Values a row does not name stay as the fresh unit has them.
#pragma once

#include <json/value.h>

#include "fees/TemplateCopy.h"
#include "qvEngine/nodes/qvTrader.h"

namespace qvtrader {

// The kind of deal of a wire name ("entry_bull" ...), -1 when unknown.
int DealKindOf(const std::string& name);

void ReadCommissionDetails(const Json::Value& rows, CommissionDetails& details);
void ReadMarginDetails(const Json::Value& rows, MarginDetails& details);

// Every template of the list into templates (by id, replacing); a template whose
// "pending_details" has rows also into pending.
void ReadCommissionTemplates(const Json::Value& list,
                             qvTrader::CommissionTmplMap& templates,
                             qvTrader::CommissionTmplMap& pending);
void ReadMarginTemplates(const Json::Value& list,
                         qvTrader::MarginTmplMap& templates,
                         qvTrader::MarginTmplMap& pending);

}  // namespace qvtrader
