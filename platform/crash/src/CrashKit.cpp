// Installation of the fault handlers and the terminate handler, and the handlers themselves.
#include <cxxabi.h>
#include <execinfo.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <typeinfo>
#include <vector>

#include "LoadedObjects.h"
#include "Prepared.h"
#include "Recorder.h"
#include "crashKit/CrashKit.h"

extern char** environ;

namespace crashKit {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t kAltStackSize = 256 * 1024;

std::atomic<bool> g_installed{false};

bool CopyPath(char* target, size_t size, const std::string& path) {
    if (path.empty() || path.size() >= size) {
        return false;
    }
    std::memcpy(target, path.c_str(), path.size() + 1);
    return true;
}

// The environment as it is now, kept for the capture program for the life of the process.
char** CopyEnvironment() {
    static std::vector<std::string> entries;
    static std::vector<char*> pointers;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        entries.emplace_back(*entry);
    }
    for (std::string& entry : entries) {
        pointers.push_back(entry.data());
    }
    pointers.push_back(nullptr);
    return pointers.data();
}

// The default action of signal, on this thread, now: the exit status shows the signal.
[[noreturn]] void RaiseWithDefaultAction(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);  // pending while the handler blocks it
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    // Still here (the signal was ignored by a debugger, say): end as SIGABRT's default would.
    _exit(128 + signal);
}

void OnFatalSignal(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    if (!TakeFirstTime()) {
        // Another thread is making the report and will end the process: wait for it here rather
        // than return into the fault.
        for (;;) {
            timespec pause{1, 0};
            nanosleep(&pause, nullptr);
        }
    }
    RecordFault(signal, info, context);
    errno = savedErrno;
    RaiseWithDefaultAction(signal);
}

// The terminate handler: notes the uncaught exception for the report, then aborts (SIGABRT).
[[noreturn]] void OnTerminate() {
    SPrepared& prepared = Prepared();
    std::string note = "Uncaught exception";
    if (std::exception_ptr current = std::current_exception()) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        if (type != nullptr) {
            int status = 0;
            char* name = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
            note += std::string(" ") + (status == 0 && name != nullptr ? name : type->name());
            std::free(name);
        }
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& error) {
            note += std::string(": ") + error.what();
        } catch (...) {
        }
    } else {
        note = "std::terminate called without an exception";
    }
    std::strncpy(prepared.Note, note.c_str(), sizeof(prepared.Note) - 1);
    prepared.HasNote.store(true, std::memory_order_release);
    std::abort();
}

bool InstallAlternateStack() {
    void* stack = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED) {
        return false;
    }
    stack_t alternate{};
    alternate.ss_sp = stack;
    alternate.ss_size = kAltStackSize;
    return sigaltstack(&alternate, nullptr) == 0;
}

}  // namespace

SPrepared& Prepared() {
    static SPrepared prepared;
    return prepared;
}

bool Install(const SCrashSettings& settings) {
    if (g_installed.exchange(true)) {
        return false;
    }
    SPrepared& prepared = Prepared();
    const std::string& root = settings.RootFolder;
    prepared.HasRoot = CopyPath(prepared.ErrorLogPath, PATH_MAX, root + "/ERRORLOG.TXT") &&
                       CopyPath(prepared.DumpPath, PATH_MAX, root + "/CRASH.DMP") &&
                       CopyPath(prepared.ImagePath, PATH_MAX, root + "/dump.tmp") && !root.empty();
    const ssize_t size = readlink("/proc/self/exe", prepared.Program, PATH_MAX - 1);
    prepared.Program[size > 0 ? size : 0] = '\0';
    prepared.HasCapture =
        prepared.HasRoot && CopyPath(prepared.CapturePath, PATH_MAX, settings.CaptureProgram);
    prepared.CaptureArgv[0] = prepared.CapturePath;
    prepared.CaptureArgv[1] = prepared.ImagePath;
    prepared.CaptureArgv[2] = nullptr;
    prepared.Environment = CopyEnvironment();
    prepared.CaptureWaitMs = settings.CaptureWaitMs > 0 ? settings.CaptureWaitMs : 0;

    // The first backtrace() loads the unwinder's library; in the handler it is then only called.
    void* frames[4];
    backtrace(frames, 4);
    CollectLoadedObjects();

    InstallAlternateStack();
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // While one report is made, the other fatal signals wait on this thread.
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) {
        sigaddset(&action.sa_mask, signal);
    }
    for (int signal : kSignals) {
        sigaction(signal, &action, nullptr);
    }
    std::set_terminate(OnTerminate);
    return true;
}

void NoteLoadedObjects() {
    if (g_installed.load()) {
        CollectLoadedObjects();
    }
}

}  // namespace crashKit
