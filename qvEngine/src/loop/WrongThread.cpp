#include "WrongThread.h"

#include <cstdio>

#include "qvEngine/Log.h"

namespace qvEngine {

void ReportWrongThread(const char* operation) {
    std::fprintf(stderr, "ERROR: %s called off the loop's thread; ignored\n", operation);
    CLog::instance()->Error("[EventLoop] [%s called off the loop's thread; ignored]", operation);
}

}  // namespace qvEngine
