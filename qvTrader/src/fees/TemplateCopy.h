// Copies of fee templates. Every copy is deep: the units of the copy are new records, so a
// template kept in one store never shares its rate rows with another store or with a caller.
#pragma once

#include <map>
#include <string>

#include "qvEngine/trade/RateRecords.h"

namespace qvtrader {

using CommissionDetails = std::map<std::string, CommissionUnits>;
using MarginDetails = std::map<std::string, qvEngine::RefPtr<MarginUnit>>;

// New units with the same columns and values, in the same order (null units are left out).
CommissionDetails CopyCommissionDetails(const CommissionDetails& source);
// A new unit per product with the same values (a null unit becomes a fresh one).
MarginDetails CopyMarginDetails(const MarginDetails& source);

// Copies the fields and replaces target's details by a copy of source's.
void CopyCommissionTmpl(CommissionTmpl& target, const CommissionTmpl& source);
void CopyMarginTmpl(MarginTmpl& target, const MarginTmpl& source);

}  // namespace qvtrader
