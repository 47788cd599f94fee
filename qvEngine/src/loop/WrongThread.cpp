#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qvEngine/Check.h"
#include "qvEngine/Log.h"

namespace qvEngine {

void DcheckFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "FATAL: check failed: %s at %s:%d\n", condition, file, line);
    std::abort();
}

namespace {

std::atomic<bool>& FatalFlag() {
    static std::atomic<bool> fatal([] {
#if defined(QV_DCHECK_ON)
        return true;
#else
        const char* value = std::getenv("QV_FATAL_WRONG_THREAD");
        return value != nullptr && std::strcmp(value, "1") == 0;
#endif
    }());
    return fatal;
}

}  // namespace

bool WrongThreadIsFatal() {
    return FatalFlag().load(std::memory_order_relaxed);
}

void SetWrongThreadFatalForTesting(bool fatal) {
    FatalFlag().store(fatal, std::memory_order_relaxed);
}

void ReportWrongThread(const char* operation) {
    std::fprintf(stderr, "ERROR: %s called off the loop's thread; ignored\n", operation);
    if (WrongThreadIsFatal()) {
        std::abort();
    }
    CLog::instance()->Error("[EventLoop] [%s called off the loop's thread; ignored]", operation);
}

}  // namespace qvEngine
