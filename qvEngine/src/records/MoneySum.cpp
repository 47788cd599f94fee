#include "qvEngine/records/MoneySum.h"

#include <cinttypes>

#include "CheckedMath.h"
#include "qvEngine/Log.h"

namespace qvEngine {

int64_t AddMoney(int64_t a, int64_t b, const char* what) {
    int64_t sum;
    if (!__builtin_add_overflow(a, b, &sum)) {
        return sum;
    }
    CLog::instance()->Error("[Money] [金额溢出: %s, %" PRId64 " + %" PRId64 "]", what, a, b);
    return checked::Saturate(b < 0);
}

}  // namespace qvEngine
