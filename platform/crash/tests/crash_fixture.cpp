// The faulting child of the crash kit's tests: this test program started again with
// QV_CRASH_FIXTURE naming the way it faults (see RunCrashFixture). Returns only when it did not
// fault.
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "crashKit/CrashKit.h"

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

__attribute__((noinline)) void NullWrite() {
    volatile int* volatile target = nullptr;
    *target = 1;
}

__attribute__((noinline)) int Divide(int by) {
    volatile int zero = by;
    return 7 / zero;
}

void TwoThreads() {
    std::atomic<int> ready{0};
    auto fault = [&] {
        ready.fetch_add(1);
        while (ready.load() < 2) {
        }
        NullWrite();
    };
    std::thread first(fault);
    std::thread second(fault);
    first.join();
    second.join();
}

}  // namespace

// A marker the tests look for in the dump's copy of the stack.
extern const char kStackMarker[] = "stack-marker-5f3a9c17";

int RunCrashFixture(const std::string& way) {
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    setenv("QV_CRASH_PARENT", std::to_string(getpid()).c_str(), 1);
    crashKit::SCrashSettings settings;
    settings.RootFolder = Env("QV_CRASH_ROOT");
    settings.CaptureProgram = Env("QV_CRASH_CAPTURE");
    settings.CaptureWaitMs = std::atoi(Env("QV_CRASH_WAIT_MS").c_str());
    if (!crashKit::Install(settings) || crashKit::Install(settings)) {
        return 3;  // the first Install works, a second one refuses
    }
    volatile char marker[sizeof(kStackMarker)];
    std::memcpy(const_cast<char*>(marker), kStackMarker, sizeof(kStackMarker));
    if (way == "null") {
        NullWrite();
    } else if (way == "abort") {
        std::abort();
    } else if (way == "exception") {
        throw std::runtime_error("boom in the fixture");
    } else if (way == "threads") {
        TwoThreads();
    } else if (way == "divide") {
        return Divide(0);
    } else if (way == "trap") {
        __builtin_trap();
    }
    return marker[0] == 's' ? 0 : 1;
}
