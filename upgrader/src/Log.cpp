#include "upgrader/Log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace upgrader {

void Log(const char* format, ...) {
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    std::fprintf(stderr, "%02d:%02d:%02d.%03ld [Upgrader] [%s]\n", local.tm_hour, local.tm_min,
                 local.tm_sec, now.tv_nsec / 1'000'000, line);
}

}  // namespace upgrader
