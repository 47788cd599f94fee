// Readers of the trade server's commission and margin rows and templates. They read every value
// through the tolerant JSON readers: a row or value of the wrong shape is skipped or leaves what it
// would have set as it was; nothing here fails or throws.
#pragma once

#include <json/value.h>

#include <map>
#include <string>

#include "qvEngine/nodes/qvTrader.h"

namespace qvtrader {

// Kind of deal of a wire name ("entry_bull" ... "exit_pre_bear"), or -1.
int DealKindOf(const std::string& name);

// Rows [..., product, kind name, turnover rate, per-lot amount] (only the last four elements are
// read). A number sets all twelve months of that kind in the product's unit of the column; an
// array sets month i from its element i when that element is a number. A row with an unknown
// kind, or with fewer than four elements, is skipped; a later row wins over an earlier one.
void ReadCommissionDetails(const Json::Value& rows,
                           std::map<std::string, CommissionUnits>& details);
// Template objects {"id", "name", "desc", "auto_merge", "immutable", "uid", "details",
// "pending_details"}: each goes into templates under its id (replacing), and into pending when
// its "pending_details" hold at least one row.
void ReadCommissionTemplates(const Json::Value& list,
                             qvTrader::CommissionTmplMap& templates,
                             qvTrader::CommissionTmplMap& pending);

// Rows [product, side, item 0, ..., item 7], each item an array of twelve months; side 0 selects
// side 0, any other value side 1. Only numbers set values.
void ReadMarginDetails(const Json::Value& rows,
                       std::map<std::string, qvEngine::RefPtr<MarginUnit>>& details);
// As ReadCommissionTemplates, for margin templates ("auto_merge" an integer).
void ReadMarginTemplates(const Json::Value& list,
                         qvTrader::MarginTmplMap& templates,
                         qvTrader::MarginTmplMap& pending);

}  // namespace qvtrader
