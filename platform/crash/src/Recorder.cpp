// The recorder: ERRORLOG.TXT, CRASH.DMP and the start of the capture program, in the fault
// handler. Async-signal-safe calls only; every path and vector was prepared by Install.
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "LoadedObjects.h"
#include "Prepared.h"
#include "Recorder.h"
#include "SafeFile.h"
#include "crashKit/CrashKit.h"

namespace crashKit {

namespace {

// Set at start; the first recorder clears it with one exchange, so that of two threads faulting at
// once only one writes a report.
std::atomic<bool> g_first_time{true};

constexpr size_t kMaxFrames = 128;
constexpr size_t kStackCap = 64 * 1024;
constexpr uintptr_t kRedZone = 128;  // below the stack pointer, still the frame's own

// Read whole once per report; the stack's region is looked up in it.
char g_maps[1 << 20];
size_t g_maps_size = 0;

struct SFault {
    int Signal = 0;
    int Code = 0;
    uintptr_t Address = 0;
    const ucontext_t* Context = nullptr;
    void* Frames[kMaxFrames];
    int FrameCount = 0;
    int FirstFrame = 0;  // the frame of the faulting instruction, when the unwinder found it
};

// The first recorder's alone; at namespace scope, so that no initialisation guard (a lock) is
// taken in the handler.
SFault g_fault;

const char* SignalName(int signal) {
    switch (signal) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGILL:
            return "SIGILL";
        case SIGFPE:
            return "SIGFPE";
        case SIGABRT:
            return "SIGABRT";
        default:
            return "signal";
    }
}

// ---- registers of the machine ----

#if defined(__x86_64__)
constexpr uint32_t kMachine = 62;  // EM_X86_64
constexpr const char* kRegisterNames[] = {
    "r8",  "r9",  "r10", "r11", "r12", "r13", "r14",    "r15", "rdi",    "rsi",     "rbp", "rbx",
    "rdx", "rax", "rcx", "rsp", "rip", "efl", "csgsfs", "err", "trapno", "oldmask", "cr2"};
constexpr int kRegisterCount = NGREG;
uint64_t Register(const ucontext_t& context, int i) {
    return static_cast<uint64_t>(context.uc_mcontext.gregs[i]);
}
uint64_t StackPointer(const ucontext_t& context) {
    return Register(context, REG_RSP);
}
uint64_t ProgramCounter(const ucontext_t& context) {
    return Register(context, REG_RIP);
}
#elif defined(__aarch64__)
constexpr uint32_t kMachine = 183;  // EM_AARCH64
constexpr const char* kRegisterNames[] = {
    "x0",  "x1",  "x2",  "x3",  "x4",  "x5",  "x6",  "x7",  "x8",  "x9",    "x10", "x11",
    "x12", "x13", "x14", "x15", "x16", "x17", "x18", "x19", "x20", "x21",   "x22", "x23",
    "x24", "x25", "x26", "x27", "x28", "x29", "x30", "sp",  "pc",  "pstate"};
constexpr int kRegisterCount = 34;
uint64_t Register(const ucontext_t& context, int i) {
    const auto& m = context.uc_mcontext;
    return i < 31 ? m.regs[i] : i == 31 ? m.sp : i == 32 ? m.pc : m.pstate;
}
uint64_t StackPointer(const ucontext_t& context) {
    return context.uc_mcontext.sp;
}
uint64_t ProgramCounter(const ucontext_t& context) {
    return context.uc_mcontext.pc;
}
#else
constexpr uint32_t kMachine = 0;
constexpr const char* kRegisterNames[] = {""};
constexpr int kRegisterCount = 0;
uint64_t Register(const ucontext_t&, int) {
    return 0;
}
uint64_t StackPointer(const ucontext_t&) {
    return 0;
}
uint64_t ProgramCounter(const ucontext_t&) {
    return 0;
}
#endif

// ---- the memory map ----

void ReadMaps() {
    g_maps_size = 0;
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    while (g_maps_size < sizeof(g_maps)) {
        const ssize_t got = read(fd, g_maps + g_maps_size, sizeof(g_maps) - g_maps_size);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        g_maps_size += static_cast<size_t>(got);
    }
    close(fd);
}

uint64_t ParseHex(const char*& at, const char* end) {
    uint64_t value = 0;
    for (; at < end; ++at) {
        const char c = *at;
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) {
            break;
        }
        value = value << 4 | static_cast<uint64_t>(digit);
    }
    return value;
}

// The mapping of the memory map that holds address: false when none does.
bool MappingAt(uintptr_t address, uintptr_t& low, uintptr_t& high) {
    const char* at = g_maps;
    const char* end = g_maps + g_maps_size;
    while (at < end) {
        const char* line = at;
        while (at < end && *at != '\n') {
            ++at;
        }
        const char* lineEnd = at;
        if (at < end) {
            ++at;
        }
        const char* p = line;
        const uint64_t start = ParseHex(p, lineEnd);
        if (p >= lineEnd || *p != '-') {
            continue;
        }
        ++p;
        const uint64_t stop = ParseHex(p, lineEnd);
        if (address >= start && address < stop) {
            low = start;
            high = stop;
            return true;
        }
    }
    return false;
}

// The part of the faulting thread's stack that is copied: from just below the stack pointer, at
// most kStackCap bytes, inside its mapping.
void StackRange(const SFault& fault, uintptr_t& start, size_t& size) {
    start = 0;
    size = 0;
    if (fault.Context == nullptr) {
        return;
    }
    const uintptr_t sp = StackPointer(*fault.Context);
    uintptr_t low = 0;
    uintptr_t high = 0;
    if (!MappingAt(sp, low, high)) {
        return;
    }
    start = sp - kRedZone >= low && sp >= kRedZone ? sp - kRedZone : low;
    size = high - start < kStackCap ? high - start : kStackCap;
}

// ---- ERRORLOG.TXT ----

void WriteBuildId(SafeFile& out, const SLoadedObject& object) {
    for (int i = 0; i < object.BuildIdSize; ++i) {
        out.Char("0123456789abcdef"[object.BuildId[i] >> 4]);
        out.Char("0123456789abcdef"[object.BuildId[i] & 15]);
    }
}

void WriteErrorLog(const SFault& fault, const SLoadedObjects& objects) {
    const SPrepared& prepared = Prepared();
    SafeFile out(CreateCrashFile(prepared.ErrorLogPath));
    if (!out.Open()) {
        return;
    }
    out.Text("Crash report\nProgram: ");
    out.Text(prepared.Program);
    out.Text("\nProcess: ");
    out.Dec(getpid());
    out.Text("\nThread: ");
    out.Dec(static_cast<int64_t>(syscall(SYS_gettid)));
    out.Text("\nSignal: ");
    out.Dec(fault.Signal);
    out.Char(' ');
    out.Text(SignalName(fault.Signal));
    out.Text("\nCode: ");
    out.Dec(fault.Code);
    out.Text("\nAddress: ");
    out.Hex(fault.Address);
    out.Char('\n');
    if (prepared.HasNote.load(std::memory_order_acquire)) {
        out.Text("Note: ");
        out.Text(prepared.Note);
        out.Char('\n');
    }
    out.Text("\nRegisters:\n");
    for (int i = 0; fault.Context != nullptr && i < kRegisterCount; ++i) {
        out.Text(kRegisterNames[i]);
        out.Char(' ');
        out.Hex(Register(*fault.Context, i));
        out.Char(i % 4 == 3 || i + 1 == kRegisterCount ? '\n' : ' ');
    }
    out.Text("\nBacktrace:\n");
    for (int i = fault.FirstFrame; i < fault.FrameCount; ++i) {
        const auto address = reinterpret_cast<uintptr_t>(fault.Frames[i]);
        out.Char('#');
        out.Dec(i - fault.FirstFrame);
        out.Char(' ');
        out.Hex(address);
        const SLoadedObject* object = ObjectAt(objects, address);
        if (object != nullptr) {
            out.Char(' ');
            out.Text(object->Path);
            out.Char('+');
            out.Hex(address - object->Base, 1);
        }
        out.Char('\n');
    }
    out.Text("\nLoaded objects:\n");
    for (size_t i = 0; i < objects.Count; ++i) {
        const SLoadedObject& object = objects.Objects[i];
        out.Hex(object.Low);
        out.Char('-');
        out.Hex(object.High);
        out.Char(' ');
        out.Text(object.Path);
        out.Text(" build-id ");
        WriteBuildId(out, object);
        out.Char('\n');
    }
    out.Text("\nMemory map:\n");
    out.Bytes(g_maps, g_maps_size);
}

// ---- CRASH.DMP (format in CRASH_DMP.md) ----

enum EStream : uint32_t {
    kFault = 1,
    kRegisters = 2,
    kBacktrace = 3,
    kStack = 4,
    kObjects = 5,
    kMemoryMap = 6,
    kNote = 7,
};
constexpr uint32_t kStreamCount = 7;

// A stream's header; its size is patched in by EndStream.
uint64_t BeginStream(SafeFile& out, EStream type) {
    out.U32(type);
    out.U32(0);
    const uint64_t sizeAt = out.Offset();
    out.U64(0);
    return sizeAt;
}

void EndStream(SafeFile& out, uint64_t sizeAt) {
    out.PatchU64(sizeAt, out.Offset() - sizeAt - 8);
}

void Pad8(SafeFile& out) {
    static const char zeros[8] = {};
    out.Bytes(zeros, (8 - out.Offset() % 8) % 8);
}

void WriteDump(const SFault& fault, const SLoadedObjects& objects) {
    const SPrepared& prepared = Prepared();
    SafeFile out(CreateCrashFile(prepared.DumpPath));
    if (!out.Open()) {
        return;
    }
    out.Bytes("QVCRASH", 8);
    out.U32(1);
    out.U32(kStreamCount);

    uint64_t at = BeginStream(out, kFault);
    out.U32(static_cast<uint32_t>(fault.Signal));
    out.U32(static_cast<uint32_t>(fault.Code));
    out.U64(fault.Address);
    out.U32(static_cast<uint32_t>(getpid()));
    out.U32(static_cast<uint32_t>(syscall(SYS_gettid)));
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    out.U64(static_cast<uint64_t>(now.tv_sec));
    EndStream(out, at);

    at = BeginStream(out, kRegisters);
    const int registers = fault.Context != nullptr ? kRegisterCount : 0;
    out.U32(kMachine);
    out.U32(static_cast<uint32_t>(registers));
    for (int i = 0; i < registers; ++i) {
        out.U64(Register(*fault.Context, i));
    }
    EndStream(out, at);

    at = BeginStream(out, kBacktrace);
    out.U32(static_cast<uint32_t>(fault.FrameCount - fault.FirstFrame));
    out.U32(0);
    for (int i = fault.FirstFrame; i < fault.FrameCount; ++i) {
        out.U64(reinterpret_cast<uintptr_t>(fault.Frames[i]));
    }
    EndStream(out, at);

    at = BeginStream(out, kStack);
    uintptr_t start = 0;
    size_t size = 0;
    StackRange(fault, start, size);
    out.U64(start);
    out.CopyMemory(start, size);
    Pad8(out);
    EndStream(out, at);

    at = BeginStream(out, kObjects);
    out.U32(static_cast<uint32_t>(objects.Count));
    out.U32(0);
    for (size_t i = 0; i < objects.Count; ++i) {
        const SLoadedObject& object = objects.Objects[i];
        out.U64(object.Base);
        out.U64(object.Low);
        out.U64(object.High);
        out.U16(object.BuildIdSize);
        out.U16(static_cast<uint16_t>(std::strlen(object.Path)));
        out.U32(0);
        out.Bytes(object.BuildId, object.BuildIdSize);
        out.Text(object.Path);
        Pad8(out);
    }
    EndStream(out, at);

    at = BeginStream(out, kMemoryMap);
    out.Bytes(g_maps, g_maps_size);
    Pad8(out);
    EndStream(out, at);

    at = BeginStream(out, kNote);
    if (prepared.HasNote.load(std::memory_order_acquire)) {
        out.Text(prepared.Note);
    }
    Pad8(out);
    EndStream(out, at);
}

// ---- the capture program ----

int64_t MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Starts the capture program and waits for it, at most CaptureWaitMs: true when it was started.
bool RunCapture() {
    const SPrepared& prepared = Prepared();
    if (!prepared.HasCapture) {
        return false;
    }
    // _Fork runs no fork handlers (fork's are not async-signal-safe); the child only unblocks the
    // signals the handler blocked (execve keeps the mask) and replaces itself.
    const pid_t child = _Fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(prepared.CapturePath, prepared.CaptureArgv, prepared.Environment);
        _exit(127);
    }
    const int64_t end = MonotonicMs() + prepared.CaptureWaitMs;
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child || (ended < 0 && errno != EINTR)) {
            break;
        }
        if (MonotonicMs() >= end) {
            break;  // left to finish on its own: the image may still arrive
        }
        timespec pause{0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    return true;
}

}  // namespace

bool TakeFirstTime() {
    return g_first_time.exchange(false, std::memory_order_acq_rel);
}

int CrashRecorder(int signal, const siginfo_t* info, const void* context) {
    return TakeFirstTime() ? RecordFault(signal, info, context) : 0;
}

int RecordFault(int signal, const siginfo_t* info, const void* context) {
    SFault& fault = g_fault;
    fault.Signal = signal;
    fault.Code = info != nullptr ? info->si_code : 0;
    // si_addr means the faulting address only for a fault the kernel raised (si_code > 0).
    fault.Address =
        info != nullptr && info->si_code > 0 ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
    fault.Context = static_cast<const ucontext_t*>(context);
    // backtrace() was called once by Install, so the unwinder's library is loaded already.
    fault.FrameCount = backtrace(fault.Frames, static_cast<int>(kMaxFrames));
    fault.FirstFrame = 0;
    if (fault.Context != nullptr) {
        const auto pc = reinterpret_cast<void*>(ProgramCounter(*fault.Context));
        for (int i = 0; i < fault.FrameCount; ++i) {
            if (fault.Frames[i] == pc) {
                fault.FirstFrame = i;
                break;
            }
        }
    }
    const SLoadedObjects& objects = LoadedObjects();
    ReadMaps();
    if (Prepared().HasRoot) {
        WriteErrorLog(fault, objects);
        WriteDump(fault, objects);
    }
    return RunCapture() ? 1 : 0;
}

bool CrashRecorded() {
    return !g_first_time.load(std::memory_order_acquire);
}

}  // namespace crashKit
