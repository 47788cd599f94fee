// The board as NetCheck rewrites it before a check, and the text it copies.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/file.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Board.h"
#include "NetCheckTestSupport.h"

namespace netcheck {
namespace {

using netcheck_test::ReadFile;
using netcheck_test::WriteFile;

std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    DIR* dir = opendir(folder.c_str());
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.insert(name);
        }
    }
    closedir(dir);
    return names;
}

struct SRewriteCase {
    const char* what;
    std::string before;  // "-": no board
    std::string after;
};

TEST(RewriteLog, KeepsTheLinesBeforeTheSeparatorWithSevenAlwaysThere) {
    const std::string sep = std::string(kSeparator) + "\r\n";
    const std::vector<SRewriteCase> cases = {
        {"no board", "-", "\r\n\r\n\r\n\r\n\r\n\r\n\r\n" + sep},
        {"full board with an old trace",
         "0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n" + sep + " 1  old hop\r\ntail",
         "0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n" + sep},
        {"short board", "0\r\n1\r\n2", "0\r\n1\r\n2\r\n\r\n\r\n\r\n\r\n" + sep},
        {"separator early", "0\r\n" + sep + "old\r\n", "0\r\n\r\n\r\n\r\n\r\n\r\n\r\n" + sep},
        {"longer board", "0\n1\n2\n3\n4\n5\n6\n7\n8\n", "0\n1\n2\n3\n4\n5\n6\n7\n8\n" + sep},
        {"mark inside a line", "0\r\n1\r\nx检测异常结果打印x\r\n3\r\n",
         "0\r\n1\r\n\r\n\r\n\r\n\r\n\r\n" + sep},
    };
    for (const SRewriteCase& c : cases) {
        const std::string folder = netcheck_test::ScratchFolder();
        const std::string path = folder + "/NetCheck.log";
        if (c.before != "-") {
            WriteFile(path, c.before);
        }
        EXPECT_TRUE(RewriteLog(path)) << c.what;
        EXPECT_EQ(ReadFile(path), c.after) << c.what;
        // Nothing but the board and its lock is left in the folder.
        EXPECT_EQ(Entries(folder), (std::set<std::string>{"NetCheck.log", "NetCheck.log.lock"}))
            << c.what;
    }
}

TEST(RewriteLog, WaitsForTheBoardLock) {
    const std::string folder = netcheck_test::ScratchFolder();
    const std::string path = folder + "/NetCheck.log";
    WriteFile(path, "0\r\n");
    std::atomic<bool> done{false};
    std::thread writer;
    {
        // Another writer holds the lock (its own open file, as another process would).
        const int fd = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_EQ(flock(fd, LOCK_EX), 0);
        writer = std::thread([&] {
            RewriteLog(path);
            AppendToLog(path, "appended\r\n");
            done = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(done.load());
        EXPECT_EQ(ReadFile(path), "0\r\n");
        close(fd);
    }
    writer.join();
    EXPECT_EQ(ReadFile(path),
              "0\r\n\r\n\r\n\r\n\r\n\r\n\r\n" + std::string(kSeparator) + "\r\nappended\r\n");
}

TEST(CopyText, EveryLineGetsItsLineEndAndOneMore) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"abc\r\n", "abc\r\n\r\n"},
        {"abc\n", "abc\r\n\r\n"},
        {"abc", "abc\r\n\r\n"},
        {"x\r\n", "\r\n"},  // a one-byte line gives only the second pair
        {"\r\n", "\r\n\r\n"},
        {"a\rb\r\n", "a\rb\r\n\r\n"},
        {"网络\r\nx\r\nyz\r\n", "网络\r\n\r\n\r\nyz\r\n\r\n"},
        {"", ""},
    };
    for (const auto& [board, text] : cases) {
        const std::string path = netcheck_test::ScratchFolder() + "/NetCheck.log";
        WriteFile(path, board);
        EXPECT_EQ(CopyText(path), text) << board;
    }
}

TEST(ChooseLogPath, ProgramFolderWithConfigElseTheDataFolder) {
    const std::string exe = netcheck_test::ScratchFolder();
    const std::string data = netcheck_test::ScratchFolder();
    const std::string saved = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    EXPECT_EQ(ChooseLogPath(exe), data + "/Norbeam/Game/log/NetCheck.log");
    EXPECT_EQ(Entries(data + "/Norbeam/Game/log"), std::set<std::string>{});  // made, empty
    WriteFile(exe + "/config", "");  // any entry named config
    EXPECT_EQ(ChooseLogPath(exe), exe + "/log/NetCheck.log");
    EXPECT_TRUE(Entries(exe).count("log"));
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

}  // namespace
}  // namespace netcheck
