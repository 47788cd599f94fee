#include "qvEngine/LifetimeCounter.h"

#include <chrono>

#include "qvEngine/Log.h"

namespace qvEngine {

namespace {

int64_t CounterNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

int64_t CLifetimeCounter::m_lFrequncy = 1000000000;

CLifetimeCounter::CLifetimeCounter(const std::string& name) : Name(name), Start(CounterNow()) {}

CLifetimeCounter::CLifetimeCounter(const CLifetimeCounter&) = default;
CLifetimeCounter& CLifetimeCounter::operator=(const CLifetimeCounter&) = default;

CLifetimeCounter::~CLifetimeCounter() {
    const long long elapsed_ms =
        static_cast<long long>((CounterNow() - Start) * 1000 / m_lFrequncy);
    CLog::instance()->Report("[Lifetime] [%s %lld ms]", Name.c_str(), elapsed_ms);
}

}  // namespace qvEngine
