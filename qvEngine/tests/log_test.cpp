#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "../src/log/LogText.h"
#include "qvEngine/Dir.h"
#include "qvEngine/Log.h"
#include "qvEngine/LogCleanup.h"
#include "qvEngine/NetCheckLog.h"
#include "qvEngine/ProgramFolder.h"
#include "qvEngine/Prompt.h"
#include "qvEngine/nodes/qvTime.h"
#include "qvEngine/qvCore.h"

namespace fs = std::filesystem;
using qvEngine::CDayLog;
using qvEngine::CNetCheckLog;

namespace {

std::string g_test_root;

// Every log of this test program goes below a temporary root, never into the user's home.
class TestRootEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        char templ[] = "/tmp/qvEngine_tests_XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        g_test_root = templ;
        qvEngine::CDir::OverrideRoot(g_test_root);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(g_test_root, ec);
    }
};

const auto* const g_root_environment = ::testing::AddGlobalTestEnvironment(new TestRootEnvironment);

// A time node whose server time the test sets.
class FakeTime : public qvTime {
public:
    void Init() override {}
    void Release() override {}
    void SetServerTime(unsigned seconds) override { now = seconds; }
    unsigned GetBaseTime() override { return now; }
    unsigned GetServerTime() override { return now; }
    int GetMilliseconds() override { return 0; }
    unsigned GetDayStart() override { return 0; }
    unsigned GetNextDayStart() override { return 0; }
    unsigned GetDayStartOf(unsigned) override { return 0; }
    unsigned GetDayEndOf(unsigned) override { return 0; }
    unsigned now = 0;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// 2024-03-04 23:30:00 UTC, which is 07:30:00 on the 5th in the exchange's zone.
constexpr unsigned kServerTime = 1709595000;

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        time_.now = kServerTime;
        core_.AddNode(NODE_TIME, &time_);
        folder_ = qvEngine::CDir().LogDir + "/" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder_);
    }
    void TearDown() override { core_.RemoveNode(&time_); }

    qvCore core_;
    FakeTime time_;
    std::string folder_;
};

TEST_F(LogTest, FileNamesAndLineFormatsOnTheServerClock) {
    struct Case {
        const char* prefix;
        const char* file;
    } cases[] = {{"", "2024-03-05.log"},
                 {"SUBMIT-", "SUBMIT-2024-03-05.log"},
                 {"SYNC_RATE-", "SYNC_RATE-2024-03-05.log"},
                 {"MARKET-", "MARKET-2024-03-05.log"}};
    for (const Case& c : cases) {
        CDayLog log(c.prefix, false, folder_);
        EXPECT_EQ(log.Path(), folder_ + "/" + c.file);
    }

    struct ErrorLog : CDayLog {
        using CDayLog::CDayLog;
        using CDayLog::Error;
    } log("", false, folder_);
    log.Report("[Network] [连接建立 交易服务器]");
    time_.now = kServerTime + 3600 + 5 * 60 + 7;  // 08:35:07
    log.Error(std::string("x"));
    log.Report("[%s] %d%%", "用户", 42);
    log.Error("[Command] [获取用户:%d委托信息出错, 原因:%s]", 7, "无权限");
    log.Report(std::string("100% sure %s"));  // a text is written as it is, never expanded
    EXPECT_EQ(ReadFile(log.Path()),
              "07:30:00: [Network] [连接建立 交易服务器]\n"
              "08:35:07: ERROR:x\n"
              "08:35:07: [用户] 42%\n"
              "08:35:07: ERROR:[Command] [获取用户:7委托信息出错, 原因:无权限]\n"
              "08:35:07: 100% sure %s\n");
}

TEST_F(LogTest, RestartAppendsExceptForTheMarketLogAndDisabledLogsWriteNothing) {
    for (bool truncate : {false, true}) {
        const std::string prefix = truncate ? "MARKET-" : "SUBMIT-";
        {
            CDayLog first(prefix, truncate, folder_);
            first.Report("first run");
        }
        CDayLog second(prefix, truncate, folder_);
        second.Disable();
        second.Report("hidden");
        second.Enable();
        second.Report("second run");
        EXPECT_EQ(ReadFile(second.Path()), truncate
                                               ? "07:30:00: second run\n"
                                               : "07:30:00: first run\n07:30:00: second run\n");
    }
    CDayLog disabled("SYNC_RATE-", false, folder_);
    disabled.Disable();
    disabled.Report("nothing");
    EXPECT_TRUE(fs::exists(disabled.Path()));
    EXPECT_EQ(fs::file_size(disabled.Path()), 0u);
}

TEST_F(LogTest, WithoutATimeNodeTheSystemClockIsUsed) {
    core_.RemoveNode(&time_);
    const time_t now = time(nullptr) + 28800;
    tm parts;
    gmtime_r(&now, &parts);
    char expected_name[32];
    std::strftime(expected_name, sizeof(expected_name), "%Y-%m-%d.log", &parts);
    CDayLog log("", false, folder_);
    log.Report("no clock");
    // Across a midnight the two readings may differ by a day; the test then merely re-reads.
    if (log.Path() == folder_ + "/" + expected_name) {
        const std::string line = ReadFile(log.Path());
        ASSERT_EQ(line.size(), 19u);
        EXPECT_EQ(line.substr(2, 1) + line.substr(5, 1) + line.substr(8, 2), "::: ");
    }
}

// Logs and the folders made for them are the user's alone, whatever the umask says; a log that an
// older version left open to others is narrowed when it is opened again.
TEST_F(LogTest, LogsAndTheirFoldersAreTheUsersAlone) {
    for (mode_t mask : {mode_t(0), mode_t(022), mode_t(0277)}) {
        const std::string base = folder_ + "/umask" + std::to_string(mask);
        const std::string nested = base + "/a/b";
        const mode_t saved = umask(mask);
        CDayLog log("SUBMIT-", false, nested);
        log.Report("private");
        CNetCheckLog board(nested);
        board.Report(0, "line");
        board.Report("stamped");
        umask(saved);
        for (const std::string& folder : {base, base + "/a", nested}) {
            EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all) << folder;
        }
        for (const std::string& file : {log.Path(), board.Path()}) {
            EXPECT_EQ(fs::status(file).permissions(),
                      fs::perms::owner_read | fs::perms::owner_write)
                << file;
        }
        EXPECT_EQ(ReadFile(log.Path()), "07:30:00: private\n");
    }
    fs::create_directories(folder_);
    const std::string older = folder_ + "/MARKET-2024-03-05.log";
    WriteFile(older, "old\n");
    chmod(older.c_str(), 0644);
    const std::string board = folder_ + "/NetCheck.log";
    WriteFile(board, "old\r\n");
    chmod(board.c_str(), 0644);
    CDayLog reopened("MARKET-", true, folder_);
    CNetCheckLog(folder_).Report(1, "x");
    EXPECT_EQ(fs::status(older).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(board).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(LogTest, LongTextsAreCutWholeCharactersAndLineBreaksBecomeBlanks) {
    struct Case {
        std::string text;
        size_t kept;  // bytes of text kept
    } cases[] = {
        {std::string(3000, 'a'), 1999},
        {std::string(1998, 'a') + "中", 1998},  // the 2-byte GBK character would reach 2000
        {std::string(1997, 'a') + "中", 2000},  // exactly 1999 GBK bytes: kept
        {std::string(999, 'a') + std::string(3000, '\xE4'), 1999},  // broken sequences count 1 each
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qvEngine::CleanLogText(c.text.data(), c.text.size()), c.text.substr(0, c.kept));
    }
    std::string many_chars;
    for (int i = 0; i < 1500; ++i) {
        many_chars += "价";
    }
    EXPECT_EQ(qvEngine::CleanLogText(many_chars.data(), many_chars.size()).size(), 999u * 3);

    CDayLog log("", false, folder_);
    log.Report(std::string("server says:\r\n00:00:00: forged"));
    log.Report("%s", many_chars.c_str());
    const std::string content = ReadFile(log.Path());
    EXPECT_EQ(content.substr(0, 45), "07:30:00: server says:  00:00:00: forged\n07:3");
    EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 2);
}

TEST_F(LogTest, LinesOfABurstGoOutTogetherCleanedAndTimeStamped) {
    CDayLog log("MARKET-", true, folder_);
    const std::string texts[] = {"\t深度行情\tone", "two\r\n00:00:00: forged", ""};
    log.ReportLines(texts, 3);
    log.ReportLines(texts, 0);
    log.ReportLines(nullptr, 2);
    log.Disable();
    log.ReportLines(texts, 1);
    log.Enable();
    EXPECT_EQ(ReadFile(log.Path()),
              "07:30:00: \t深度行情\tone\n07:30:00: two  00:00:00: forged\n07:30:00: \n");
}

TEST_F(LogTest, ConcurrentWritersNeverInterleaveWithinALine) {
    CDayLog log("", false, folder_);
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&log, t] {
            for (int i = 0; i < 500; ++i) {
                log.Report("writer %d line %d %s", t, i, std::string(200, char('a' + t)).c_str());
            }
        });
    }
    for (auto& w : writers) {
        w.join();
    }
    std::istringstream lines(ReadFile(log.Path()));
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        const char c = line.back();
        ASSERT_EQ(line.find_first_not_of(c, line.size() - 200), std::string::npos) << line;
    }
    EXPECT_EQ(count, 2000);
}

TEST_F(LogTest, SingletonsWriteIntoTheLogFolderUnderTheirPrefixes) {
    // An earlier run of the same day left its files: the market log starts empty, the command and
    // query logs go on after the earlier lines.
    const std::string dir = qvEngine::CDir().LogDir;
    fs::create_directories(dir);
    for (const char* prefix : {"SUBMIT-", "SYNC_RATE-", "MARKET-"}) {
        WriteFile(dir + "/" + prefix + "2024-03-05.log", "06:00:00: earlier run\n");
    }
    // Created here first, on the fake clock (the event log may exist already from other tests).
    qvEngine::CSubmitLog::instance()->Report("submit");
    qvEngine::CSyncLog::instance()->Error("sync %d", 1);
    qvEngine::CMarketLog::instance()->Report("market");
    EXPECT_EQ(qvEngine::CSubmitLog::instance()->Path(), dir + "/SUBMIT-2024-03-05.log");
    EXPECT_EQ(ReadFile(dir + "/SUBMIT-2024-03-05.log"),
              "06:00:00: earlier run\n07:30:00: submit\n");
    EXPECT_EQ(ReadFile(dir + "/SYNC_RATE-2024-03-05.log"),
              "06:00:00: earlier run\n07:30:00: ERROR:sync 1\n");
    EXPECT_EQ(ReadFile(dir + "/MARKET-2024-03-05.log"), "07:30:00: market\n");

    // A market line keeps 1999 bytes of its text, in either form.
    const std::string longText = std::string(1998, 'm') + "xyz";
    qvEngine::CMarketLog::instance()->Report(longText);
    qvEngine::CMarketLog::instance()->Report("%s", longText.c_str());
    const std::string kept = "07:30:00: " + longText.substr(0, 1999) + "\n";
    EXPECT_EQ(ReadFile(dir + "/MARKET-2024-03-05.log"), "07:30:00: market\n" + kept + kept);

    qvEngine::CMarketLog::instance()->Close();
    qvEngine::CMarketLog::instance()->Report("lost");
    EXPECT_EQ(ReadFile(dir + "/MARKET-2024-03-05.log"), "07:30:00: market\n" + kept + kept);
}

TEST_F(LogTest, TheDefaultPromptAlsoWritesTheEventLog) {
    qvEngine::CLog* log = qvEngine::CLog::instance();
    EXPECT_EQ(qvEngine::CLog::instanceIfCreated(), log);
    qvEngine::ShowPrompt("无法连接服务器", "提示");
    const std::string content = ReadFile(log->Path());
    EXPECT_NE(content.find("07:30:00: ERROR:[提示] 无法连接服务器\n"), std::string::npos)
        << content;
}

class NetCheckLogTest : public LogTest {
protected:
    std::string Board() { return ReadFile(board_->Path()); }
    void SetUp() override {
        LogTest::SetUp();
        board_ = std::make_unique<CNetCheckLog>(folder_);
    }
    CNetCheckLog& board() { return *board_; }
    std::unique_ptr<CNetCheckLog> board_;
};

TEST_F(NetCheckLogTest, LinesAreSetFilledAndReplaced) {
    board().Report(
        0, "************************************网络检测打印************************************");
    board().Report(1, "认证服务器--%s:%d", "10.0.0.1", 7001);
    board().Report(2, "交易服务器--%s:%d", "10.0.0.2", 7002);
    board().Report(5, "查询服务器--%s:%d", "10.0.0.5", 7005);  // lines 3 and 4 get the same text
    const std::string banner =
        "************************************网络检测打印************************************\r\n";
    const std::string query = "查询服务器--10.0.0.5:7005\r\n";
    EXPECT_EQ(Board(), banner + "认证服务器--10.0.0.1:7001\r\n交易服务器--10.0.0.2:7002\r\n" +
                           query + query + query);

    board().Report(1, "认证服务器--%s:%d", "10.9.9.9", 1);
    board().Report(3, "行情服务器--%s:%d", "h\r\nevil--1.2.3.4:1", 80);  // stays one line
    EXPECT_EQ(Board(), banner + "认证服务器--10.9.9.9:1\r\n交易服务器--10.0.0.2:7002\r\n" +
                           "行情服务器--h  evil--1.2.3.4:1:80\r\n" + query + query);

    board().Report(-1, "x");
    board().Report(CNetCheckLog::kMaxLine + 1, "x");
    board().Disable();
    board().Report(0, "x");
    EXPECT_EQ(Board(), banner + "认证服务器--10.9.9.9:1\r\n交易服务器--10.0.0.2:7002\r\n" +
                           "行情服务器--h  evil--1.2.3.4:1:80\r\n" + query + query);
    // No temporary file is left behind (only the board and its lock file are there), and none
    // was made in the working folder.
    std::set<std::string> entries;
    for (const auto& entry : fs::directory_iterator(folder_)) {
        entries.insert(entry.path().filename().string());
    }
    EXPECT_EQ(entries, (std::set<std::string>{"NetCheck.log", "NetCheck.log.lock"}));
    EXPECT_FALSE(fs::exists("tmp.tmp"));
}

TEST_F(NetCheckLogTest, ForeignLinesAreKeptByteForByte) {
    // The checker's lines after our own: LF-only and CRLF ends, GBK bytes that are no UTF-8,
    // an empty line, NUL bytes and a last line without a line end.
    const std::string ours = "line0\r\nline1\r\nline2\r\n";
    const std::string foreign = std::string("-----\n\xB2\xE2\xCA\xD4 ok\r\n\n") +
                                std::string("a\0b\r\n", 5) + "tail without end";
    WriteFile(board_->Path(), ours + foreign);
    board().Report(1, "new1");
    EXPECT_EQ(Board(), "line0\r\nnew1\r\nline2\r\n" + foreign);

    // Replacing the unterminated last line, and adding lines after it.
    WriteFile(board_->Path(), "a\nb");
    board().Report(1, "B");
    EXPECT_EQ(Board(), "a\nB\r\n");
    WriteFile(board_->Path(), "a\nb");
    board().Report(3, "D");
    EXPECT_EQ(Board(), "a\nb\nD\r\nD\r\n");
}

// The network checker holds the board lock while it rewrites the board or appends to it: neither
// kind of write goes ahead until it is released.
TEST_F(NetCheckLogTest, WritesWaitForTheBoardLock) {
    WriteFile(board_->Path(), "x\r\n");
    const int fd = open((board_->Path() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        board().Report(1, "line1");
        board().Report("appended");
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(done.load());
    EXPECT_EQ(Board(), "x\r\n");
    close(fd);
    writer.join();
    EXPECT_EQ(Board(), "x\r\nline1\r\n07:30:00: appended\n");
}

TEST_F(NetCheckLogTest, AnUnreadableBoardIsLeftAloneAndTimeStampedLinesAppend) {
    board().Report("checker started");
    EXPECT_EQ(Board(), "07:30:00: checker started\n");
    if (geteuid() != 0) {  // root reads anything
        chmod(board_->Path().c_str(), 0200);
        board().Report(0, "x");
        chmod(board_->Path().c_str(), 0644);
        EXPECT_EQ(Board(), "07:30:00: checker started\n");
    }
    board().Report(0, "x");
    EXPECT_EQ(Board(), "x\r\n");
}

TEST(DirTest, RootIsTheProgramFolderWithConfigElseTheUserDataFolder) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string saved_xdg = saved ? saved : "";
    const std::string base = qvEngine::CDir().RootDir + "/dirtest";
    const std::string program = base + "/program";
    fs::create_directories(program);
    setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);

    EXPECT_EQ(qvEngine::RootFolderFor(program), base + "/data/Norbeam/Game");
    EXPECT_FALSE(fs::exists(base + "/data"));  // computing creates nothing
    fs::create_directory(program + "/config");
    EXPECT_EQ(qvEngine::RootFolderFor(program), program);

    setenv("XDG_DATA_HOME", "relative/path", 1);  // invalid by the XDG rules: ignored
    EXPECT_NE(qvEngine::LocalAppDataFolder().rfind("/.local/share"), std::string::npos);
    if (saved) {
        setenv("XDG_DATA_HOME", saved_xdg.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
    fs::remove_all(base);

    // Every folder hangs below the root; the program folder stays where the program is.
    qvEngine::CDir::OverrideRoot("/some/root");
    const qvEngine::CDir overridden;
    qvEngine::CDir::OverrideRoot(g_test_root);
    const qvEngine::CDir copy = overridden;
    EXPECT_EQ(copy.RootDir, "/some/root");
    EXPECT_EQ(copy.ConfigDir, "/some/root/config");
    EXPECT_EQ(copy.DataDir, "/some/root/data");
    EXPECT_EQ(copy.FormulaDir, "/some/root/formula");
    EXPECT_EQ(copy.LogDir, "/some/root/log");
    EXPECT_EQ(copy.ScriptDir, "/some/root/script");
    EXPECT_EQ(copy.ScriptConfigDir, "/some/root/ScriptConfig");
    EXPECT_EQ(copy.SoundDir, "/some/root/sound");
    EXPECT_EQ(copy.ExeDir, qvEngine::ProgramFolder());
}

TEST(LogCleanupTest, LogsOlderThanAWeekGoEverythingElseStays) {
    const std::string folder = qvEngine::CDir().LogDir + "/cleanup";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const char* doomed[] = {"2024-03-12.log", "MARKET-2024-03-12.log", "SYNC_RATE-2024-02-29.log",
                            "SUBMIT-2023-12-31.log"};
    // Only names that are wholly a day log's own go: a prefix of the logs, a real date written
    // yyyy-mm-dd, ".log". Names that merely hold a date are someone else's.
    const char* kept[] = {"2024-03-13.log",
                          "MARKET-2024-03-20.log",
                          "NetCheck.log",
                          "2024-03-01.txt",
                          "2024-03-01.LOG",
                          ".log",
                          "notes-x.log",
                          "README",
                          "notes-2024-03-01.log",
                          "market-2024-03-01.log",
                          "SUBMIT-2024-03-01-copy.log",
                          "SUBMIT-SYNC_RATE-2024-03-01.log",
                          "2024-03-01x.log",
                          "2024-03-01.log.log",
                          "2024-3-1.log",
                          "2024-03-1.log",
                          "+2024-03-01.log",
                          "2024-+3-01.log",
                          " 2024-03-01.log",
                          "2023-13-01.log",
                          "2023-02-29.log",
                          "02024-03-01.log"};
    for (const char* name : doomed) {
        WriteFile(folder + "/" + name, "x");
    }
    for (const char* name : kept) {
        WriteFile(folder + "/" + name, "x");
    }
    EXPECT_EQ(qvEngine::RemoveOldLogs(folder, 20240320), 4);
    for (const char* name : doomed) {
        EXPECT_FALSE(fs::exists(folder + "/" + name)) << name;
    }
    for (const char* name : kept) {
        EXPECT_TRUE(fs::exists(folder + "/" + name)) << name;
    }
    // Across a month end in a leap year: today 2024-03-05 keeps 2024-02-27 and later.
    WriteFile(folder + "/2024-02-26.log", "x");
    WriteFile(folder + "/2024-02-27.log", "x");
    EXPECT_EQ(qvEngine::RemoveOldLogs(folder, 20240305), 1);
    EXPECT_TRUE(fs::exists(folder + "/2024-02-27.log"));
    EXPECT_EQ(qvEngine::RemoveOldLogs(folder, 20241340), 0);  // no valid today: nothing goes
    fs::remove_all(folder);
}

}  // namespace
