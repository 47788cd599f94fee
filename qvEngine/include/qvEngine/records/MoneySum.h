// Sums of money amounts that come from servers. A server may send any 64-bit amount, so a sum of
// them can leave the int64 range: it stops at the limit instead of wrapping into a wrong sign (and
// instead of undefined behaviour), and the event log says which sum it was.
#pragma once

#include <cstdint>

namespace qvEngine {

// a + b; a sum past the int64 range gives the limit on its side and logs
// "[Money] [金额溢出: <what>, ...]".
int64_t AddMoney(int64_t a, int64_t b, const char* what);

}  // namespace qvEngine
