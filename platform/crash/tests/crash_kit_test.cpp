// The crash kit in faulting child processes (crash_fixture.cpp): each fault leaves one ERRORLOG.TXT
// and one CRASH.DMP that read back as documented, one start of the capture program (a stand-in
// that notes its starts), and an exit status that shows the signal; an unwritable root leaves no
// files, a planted link is not followed, and a capture that never ends does not keep the process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CrashFiles.h"
#include "SelfChild.h"

extern const char kStackMarker[];
int RunCrashFixture(const std::string& way);

namespace {

namespace fs = std::filesystem;

class Scratch {
public:
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "crash-kit-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) != nullptr ? pattern : "";
    }
    ~Scratch() { fs::remove_all(path_); }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

struct SRun {
    int Status = 0;
    pid_t Pid = -1;
};

// Runs the fixture way in a child with root as its root folder; variables are added to the
// environment. Waits as long as the child lives (killed only when hung for minutes).
SRun RunFixture(const std::string& way,
                const std::string& root,
                const std::string& starts,
                int waitMs,
                std::vector<std::string> variables = {}) {
    const std::string standin =
        fs::path(crashTest::ProgramPath()).parent_path().string() + "/crash_capture_standin";
    variables.push_back("QV_CRASH_FIXTURE=" + way);
    variables.push_back("QV_CRASH_ROOT=" + root);
    variables.push_back("QV_CRASH_CAPTURE=" + standin);
    variables.push_back("QV_CRASH_STARTS=" + starts);
    variables.push_back("QV_CRASH_WAIT_MS=" + std::to_string(waitMs));
    SRun run;
    run.Pid = crashTest::SpawnSelf(std::move(variables), "QV_CRASH_");
    EXPECT_GT(run.Pid, 0) << way;
    bool hung = false;
    run.Status = run.Pid > 0 ? crashTest::WaitChild(run.Pid, hung) : 0;
    EXPECT_FALSE(hung) << way;
    return run;
}

std::vector<std::string> Lines(const std::string& path) {
    std::istringstream in(crashTest::ReadText(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

bool Contains(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(part) != std::string::npos;
    });
}

unsigned Mode(const std::string& path) {
    struct stat facts {};
    return lstat(path.c_str(), &facts) == 0 ? facts.st_mode & 0777 : 0;
}

#if defined(__x86_64__)
constexpr bool kMachineHasNoNames = false;
#else
constexpr bool kMachineHasNoNames = true;
#endif

struct SCase {
    const char* Way;
    int Signal;
    const char* SignalText;
    const char* Note;  // in ERRORLOG.TXT and the dump's note; empty: none
};

const SCase kCases[] = {
    {"null", SIGSEGV, "11 SIGSEGV", ""},
    {"abort", SIGABRT, "6 SIGABRT", ""},
    {"exception", SIGABRT, "6 SIGABRT",
     "Uncaught exception std::runtime_error: boom in the fixture"},
    {"threads", SIGSEGV, "11 SIGSEGV", ""},
    {"divide", SIGFPE, "8 SIGFPE", ""},
    {"trap", SIGILL, "4 SIGILL", ""},
};

void CheckErrorLog(const SCase& c, const std::string& root, pid_t pid) {
    const crashTest::SErrorLog log = crashTest::ReadErrorLog(root + "/ERRORLOG.TXT");
    ASSERT_TRUE(log.Ok) << c.Way;
    EXPECT_EQ(log.Fields.at("Signal"), c.SignalText) << c.Way;
    EXPECT_EQ(log.Fields.at("Program"), crashTest::ProgramPath()) << c.Way;
    EXPECT_EQ(log.Fields.at("Process"), std::to_string(pid)) << c.Way;
    if (*c.Note != '\0') {
        EXPECT_EQ(log.Fields.count("Note") == 1 ? log.Fields.at("Note") : "", c.Note) << c.Way;
    } else {
        EXPECT_EQ(log.Fields.count("Note"), 0u) << c.Way;
    }
    if (c.Signal == SIGSEGV) {
        EXPECT_EQ(log.Fields.at("Address"), "0x0000000000000000") << c.Way;
    }
    const std::vector<std::string>& frames = log.Sections.at("Backtrace");
    ASSERT_FALSE(frames.empty()) << c.Way;
    EXPECT_EQ(frames[0].rfind("#0 0x", 0), 0u) << frames[0];
    // The fixture's own code is on the way to every fault, resolved to this program.
    EXPECT_TRUE(Contains(frames, " " + crashTest::ProgramPath() + "+0x")) << c.Way;
    const std::string id = crashTest::FileBuildId(crashTest::ProgramPath());
    ASSERT_FALSE(id.empty());
    EXPECT_TRUE(
        Contains(log.Sections.at("Loaded objects"), crashTest::ProgramPath() + " build-id " + id))
        << c.Way;
    EXPECT_TRUE(Contains(log.Sections.at("Registers"), "rip 0x") || kMachineHasNoNames) << c.Way;
    EXPECT_TRUE(Contains(log.Sections.at("Memory map"), "[stack]")) << c.Way;
}

void CheckDump(const SCase& c, const std::string& root, pid_t pid) {
    const crashTest::SDump dump = crashTest::ReadDump(root + "/CRASH.DMP");
    ASSERT_EQ(dump.Error, "") << c.Way;
    EXPECT_EQ(dump.StreamTypes, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7})) << c.Way;
    EXPECT_EQ(dump.Signal, static_cast<uint32_t>(c.Signal)) << c.Way;
    EXPECT_EQ(dump.Pid, static_cast<uint32_t>(pid)) << c.Way;
    EXPECT_EQ(dump.Note, c.Note) << c.Way;
    EXPECT_NE(dump.MemoryMap.find("[stack]"), std::string::npos) << c.Way;
    ASSERT_FALSE(dump.Frames.empty()) << c.Way;
#if defined(__x86_64__)
    ASSERT_EQ(dump.Machine, 62u);
    ASSERT_EQ(dump.Registers.size(), 23u);
    const uint64_t sp = dump.Registers[15];
    EXPECT_EQ(dump.Frames[0], dump.Registers[16]) << c.Way;  // the backtrace starts at rip
#else
    const uint64_t sp = dump.StackStart + 128;
#endif
    // The copy starts just below the stack pointer, holds at most 64 KiB and, on a one-thread
    // fault, reaches the fixture's frame with its marker.
    EXPECT_LE(dump.StackStart, sp) << c.Way;
    EXPECT_LT(sp, dump.StackStart + dump.Stack.size()) << c.Way;
    EXPECT_LE(dump.Stack.size(), 64u * 1024) << c.Way;
    if (std::string(c.Way) != "threads") {
        const std::string stack(dump.Stack.begin(), dump.Stack.end());
        EXPECT_NE(stack.find(kStackMarker), std::string::npos) << c.Way;
    }
    const std::string id = crashTest::FileBuildId(crashTest::ProgramPath());
    EXPECT_TRUE(std::any_of(dump.Objects.begin(), dump.Objects.end(), [&](const auto& object) {
        return object.Path == crashTest::ProgramPath() && object.BuildId == id &&
               object.Low < object.High;
    })) << c.Way;
}

TEST(CrashKit, EachFaultLeavesOneReport) {
    for (const SCase& c : kCases) {
        Scratch scratch;
        const std::string root = scratch / "root";
        fs::create_directory(root);
        // An older report of another mode is replaced, and made private.
        std::ofstream(root + "/ERRORLOG.TXT") << "an older report\n";
        fs::permissions(root + "/ERRORLOG.TXT", fs::perms(0644));
        const SRun run = RunFixture(c.Way, root, scratch / "starts", 120000);
        ASSERT_TRUE(WIFSIGNALED(run.Status)) << c.Way << " status " << run.Status;
        EXPECT_EQ(WTERMSIG(run.Status), c.Signal) << c.Way;
        // One start of the capture program, which the recorder waited for: its image is there.
        const std::vector<std::string> starts = Lines(scratch / "starts");
        ASSERT_EQ(starts.size(), 1u) << c.Way;
        EXPECT_NE(starts[0].find(" " + root + "/dump.tmp"), std::string::npos) << starts[0];
        EXPECT_EQ(crashTest::ReadText(root + "/dump.tmp"), "stand-in image") << c.Way;
        EXPECT_EQ(Mode(root + "/ERRORLOG.TXT"), 0600u) << c.Way;
        EXPECT_EQ(Mode(root + "/CRASH.DMP"), 0600u) << c.Way;
        CheckErrorLog(c, root, run.Pid);
        CheckDump(c, root, run.Pid);
    }
}

TEST(CrashKit, UnwritableRootLeavesNoFiles) {
    Scratch scratch;
    std::ofstream(scratch / "plain-file") << "not a folder";
    for (const std::string& root : {scratch / "missing", scratch / "plain-file"}) {
        const SRun run = RunFixture("null", root, scratch / "starts", 120000);
        ASSERT_TRUE(WIFSIGNALED(run.Status)) << root;
        EXPECT_EQ(WTERMSIG(run.Status), SIGSEGV) << root;
        EXPECT_FALSE(fs::exists(scratch / "missing")) << root;
        EXPECT_EQ(crashTest::ReadText(scratch / "plain-file"), "not a folder");
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(scratch / "")) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"plain-file", "starts"}));
}

TEST(CrashKit, PlantedLinkIsNotFollowed) {
    Scratch scratch;
    const std::string root = scratch / "root";
    fs::create_directory(root);
    std::ofstream(scratch / "victim") << "keep";
    fs::create_symlink(scratch / "victim", root + "/CRASH.DMP");
    const SRun run = RunFixture("null", root, scratch / "starts", 120000);
    ASSERT_TRUE(WIFSIGNALED(run.Status));
    EXPECT_EQ(WTERMSIG(run.Status), SIGSEGV);
    EXPECT_EQ(crashTest::ReadText(scratch / "victim"), "keep");
    EXPECT_TRUE(fs::is_symlink(root + "/CRASH.DMP"));
    EXPECT_TRUE(crashTest::ReadErrorLog(root + "/ERRORLOG.TXT").Ok);
}

TEST(CrashKit, CaptureThatNeverEndsDoesNotKeepTheProcess) {
    Scratch scratch;
    const std::string root = scratch / "root";
    fs::create_directory(root);
    // The stand-in stays until the crashed process has gone; only the recorder's bound ends it.
    const SRun run = RunFixture("null", root, scratch / "starts", 300, {"QV_CRASH_HOLD=1"});
    ASSERT_TRUE(WIFSIGNALED(run.Status));
    EXPECT_EQ(WTERMSIG(run.Status), SIGSEGV);
    // The bound may end the crashed process before the stand-in, started before that, has run at
    // all on a busy machine: its line comes later, and comes.
    std::vector<std::string> starts = Lines(scratch / "starts");
    for (int waited = 0; starts.empty() && waited < 120000; waited += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        starts = Lines(scratch / "starts");
    }
    ASSERT_EQ(starts.size(), 1u);
    // The stand-in ends once its parent has: wait for it, so that no process outlives the test.
    const pid_t standin = std::atoi(starts[0].substr(8).c_str());
    ASSERT_GT(standin, 0);
    while (kill(standin, 0) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* way = std::getenv("QV_CRASH_FIXTURE");
    if (way != nullptr) {
        return RunCrashFixture(way);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
