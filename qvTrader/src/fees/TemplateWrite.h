// The details element of the template create and update requests.
//
// Commission: one row per product, [product, turnover column, per-lot column]. A column is the
// integer 0 when all its 72 values are set and zero, otherwise six arrays (kinds of deal) of
// twelve months with null for an unset value; a missing column is null, and a product without
// units is [product].
//
// Margin: one row per product, [product, item 0, ..., item 7], each item [side 1 months, side 0
// months]; unset values of items 0 and 1 are null, of items 2 to 7 zero.
#pragma once

#include <json/value.h>

#include "fees/TemplateCopy.h"

namespace qvtrader {

Json::Value WriteCommissionDetails(const CommissionDetails& details);
Json::Value WriteMarginDetails(const MarginDetails& details);

}  // namespace qvtrader
