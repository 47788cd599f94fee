// The client faulting as a person would meet it: this program runs again as the client (the
// program's entry with a log-in that passes at once) on the virtual display, with the UI module
// FixtureUIFault in the place of the stand-in UI, which writes through a null pointer when shown.
// The client's exit status shows SIGSEGV, and its root folder holds ERRORLOG.TXT and CRASH.DMP
// naming the module, and dump.tmp, the screen as a complemented JPEG.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "CrashFiles.h"
#include "JpegFacts.h"
#include "ProgramEntry.h"
#include "SelfChild.h"
#include "TraderApp.h"
#include "hostLib/LocalDB.h"
#include "qvEngine/Dir.h"
#include "qvEngine/ProgramFolder.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kRootVariable = "QV_CLIENT_CRASH_ROOT";

// ---- the child: the client ----

// The store's "NormalUI" entry names the faulting fixture module.
bool PointNormalUiAtFixture(const std::string& store) {
    std::vector<hostLib::UIDescription> seeded;
    if (hostLib::CLocalDB::GetUIInfo(seeded) != 1) {  // creates the store
        return false;
    }
    hostLib::CLocalDB::Close();
    sqlite3* db = nullptr;
    bool done = sqlite3_open(store.c_str(), &db) == SQLITE_OK &&
                sqlite3_exec(db,
                             "UPDATE ui_modules SET dll_path = 'libFixtureUIFault.so' "
                             "WHERE key = 'NormalUI'",
                             nullptr, nullptr, nullptr) == SQLITE_OK &&
                sqlite3_changes(db) == 1;
    sqlite3_close(db);
    return done;
}

int RunClient(int argc, char** argv, const std::string& root) {
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    qvEngine::CDir::OverrideRoot(root);
    hostLib::CLocalDB::SetStorePath(root + "/local.db");
    if (!PointNormalUiAtFixture(root + "/local.db")) {
        return 3;
    }
    return client::ProgramEntry(argc, argv, [](client::CTraderApp& app) {
        app.SetLoginSeam({[] { return 1; }, [] { return 1; }});
        app.SetRestartPath("");
    });
}

// ---- the test ----

bool Contains(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(part) != std::string::npos;
    });
}

TEST(ClientCrash, FaultInTheUiLeavesTheThreeFiles) {
    std::string pattern = (fs::temp_directory_path() / "client-crash-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string root = pattern;
    fs::create_directory(root + "/config");

    const pid_t pid =
        crashTest::SpawnSelf({std::string(kRootVariable) + "=" + root}, kRootVariable);
    ASSERT_GT(pid, 0);
    bool hung = false;
    const int status = crashTest::WaitChild(pid, hung);
    ASSERT_FALSE(hung) << "the client hung";
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    // The report names the module that faulted, loaded after the kit was installed, with its
    // build id; the plug-ins loaded by the trading library are listed too.
    const crashTest::SErrorLog log = crashTest::ReadErrorLog(root + "/ERRORLOG.TXT");
    ASSERT_TRUE(log.Ok);
    EXPECT_EQ(log.Fields.at("Signal"), "11 SIGSEGV");
    const std::string module = qvEngine::ProgramFolder() + "/libFixtureUIFault.so";
    const std::vector<std::string>& frames = log.Sections.at("Backtrace");
    ASSERT_FALSE(frames.empty());
    EXPECT_NE(frames[0].find(" " + module + "+0x"), std::string::npos) << frames[0];
    const std::vector<std::string>& objects = log.Sections.at("Loaded objects");
    EXPECT_TRUE(Contains(objects, module + " build-id " + crashTest::FileBuildId(module)));
    EXPECT_TRUE(Contains(objects, qvEngine::ProgramFolder() + "/libqvTrader.so build-id "));
    const crashTest::SDump dump = crashTest::ReadDump(root + "/CRASH.DMP");
    EXPECT_EQ(dump.Error, "");
    EXPECT_EQ(dump.Signal, static_cast<uint32_t>(SIGSEGV));
    EXPECT_EQ(dump.Pid, static_cast<uint32_t>(pid));

    // The image comes from the capture program, which the recorder waits for a bounded time: on
    // a busy machine it may finish after the client has gone.
    const std::string image = root + "/dump.tmp";
    const auto imageEnd = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!fs::exists(image) && std::chrono::steady_clock::now() < imageEnd) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::vector<uint8_t> jpeg = screenTest::Complemented(screenTest::ReadBytes(image));
    screenTest::SJpegFacts facts;
    ASSERT_TRUE(screenTest::ReadJpegFacts(jpeg, facts));
    EXPECT_TRUE(facts.Jfif);
    EXPECT_EQ(facts.Width, 640);
    EXPECT_EQ(facts.Height, 480);
    EXPECT_EQ(facts.Tables[0], screenTest::kLuminance);
    EXPECT_EQ(facts.Tables[1], screenTest::kChrominance);
    for (const char* name : {"/ERRORLOG.TXT", "/CRASH.DMP", "/dump.tmp"}) {
        struct stat facts {};
        ASSERT_EQ(stat((root + name).c_str(), &facts), 0) << name;
        EXPECT_EQ(facts.st_mode & 0777, 0600u) << name;
    }
    fs::remove_all(root);
}

}  // namespace

int main(int argc, char** argv) {
    const char* root = std::getenv(kRootVariable);
    if (root != nullptr) {
        return RunClient(argc, argv, root);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
