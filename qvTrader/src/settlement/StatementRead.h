// Readers of settlement statements: one part of a statement query answer (9506) becomes a new
// statement; the settlement list answer (2069) replaces the stored statement.
//
// Money follows the money rule (JsonMoney.h) everywhere: amounts are read as 64-bit integers and
// fractions are rounded half away from zero, never through 32 bits.
#pragma once

#include <json/value.h>

#include "qvEngine/trade/SettlementRecords.h"
#include "settlement/StatementFacts.h"

namespace qvtrader {

// One statement of a statement query answer (the object of one part). The profile names are
// filled only when the statement is the logged-in investor's.
qvEngine::RefPtr<SettlementList> ReadQueriedStatement(const Json::Value& part,
                                                      const StatementFacts& facts);

// The data element of a passed settlement list answer, [item, trades, positions] or empty,
// fetched for user. An empty one only clears HasStatement; otherwise the stored statement is
// replaced as a whole (nothing of an earlier statement stays). False, with the statement left as
// it was, for data that is neither empty nor [item object, ...].
bool ApplySettlementList(SettlementList& list,
                         const Json::Value& data,
                         int user,
                         const StatementFacts& facts);

}  // namespace qvtrader
