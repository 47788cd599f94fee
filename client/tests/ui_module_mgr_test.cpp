// The UI-module manager against fixture modules: which module it loads, the texts it shows, the
// order of the module's calls and whether the start goes on.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TradeKit/ModuleHost.h"
#include "UIModuleMgr.h"
#include "hostLib/LocalDB.h"
#include "qvEngine/ProgramFolder.h"
#include "qvEngine/Prompt.h"

namespace {

struct SRow {
    std::string Key;
    std::string Path;
};

using Calls = std::vector<std::string>;

// The calls a fixture recorded (empty when its library is not loaded).
Calls FixtureCallsOf(const std::string& file) {
    const std::string path = qvEngine::ProgramFolder() + "/" + file;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        return {};
    }
    using Fn = std::vector<std::string>* (*)();
    auto fn = reinterpret_cast<Fn>(dlsym(handle, "FixtureCalls"));
    Calls calls = fn != nullptr ? *fn() : Calls{};
    if (fn != nullptr) {
        fn()->clear();
    }
    dlclose(handle);
    return calls;
}

class UIModuleMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "client-ui-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        hostLib::CLocalDB::Close();
        hostLib::CLocalDB::SetStorePath(root_ + "/local.db");
        qvEngine::SetPromptHook([this](const std::string& text, const std::string& caption) {
            prompts_.push_back(caption + ": " + text);
        });
        manager_.SetQuitHandler([this](int code) { quits_.push_back(code); });
    }
    void TearDown() override {
        manager_.FreeModule();
        qvEngine::SetPromptHook(nullptr);
        hostLib::CLocalDB::Close();
        hostLib::CLocalDB::SetStorePath("");
        std::filesystem::remove_all(root_);
    }

    // Replaces the store's UI list with rows (the extra text names the row's position).
    void WriteRows(const std::vector<SRow>& rows) {
        std::vector<hostLib::UIDescription> seeded;
        ASSERT_EQ(hostLib::CLocalDB::GetUIInfo(seeded), 1);  // creates the store
        hostLib::CLocalDB::Close();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((root_ + "/local.db").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "DELETE FROM ui_modules", nullptr, nullptr, nullptr), SQLITE_OK);
        int position = 0;
        for (const SRow& row : rows) {
            sqlite3_stmt* add = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db,
                                         "INSERT INTO ui_modules (key, name, dll_path, extra) "
                                         "VALUES (?1, ?2, ?3, ?4)",
                                         -1, &add, nullptr),
                      SQLITE_OK);
            const std::string extra = "row" + std::to_string(position++);
            sqlite3_bind_text(add, 1, row.Key.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(add, 2, "名字", -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(add, 3, row.Path.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(add, 4, extra.c_str(), -1, SQLITE_TRANSIENT);
            EXPECT_EQ(sqlite3_step(add), SQLITE_DONE);
            sqlite3_finalize(add);
        }
        sqlite3_close(db);
    }

    std::string root_;
    client::CUIModuleMgr manager_;
    std::vector<std::string> prompts_;
    std::vector<int> quits_;
};

// The start: what ShowUI returns, what the user is told, and what the module heard.
TEST_F(UIModuleMgrTest, ShowUIAgainstEachKindOfModule) {
    struct SCase {
        const char* name;
        std::vector<SRow> rows;
        std::string fixture;  // the file whose calls are looked at
        bool shown;
        std::vector<std::string> prompts;
        Calls calls;
        std::vector<int> quits;
    };
    const std::string folder = qvEngine::ProgramFolder();
    const std::vector<SCase> cases = {
        {"key not listed",
         {{"OtherUI", "libFixtureUIShown.so"}},
         "libFixtureUIShown.so",
         false,
         {},
         {},
         {}},
        {"shown (relative path)",
         {{"NormalUI", "libFixtureUIShown.so"}},
         "libFixtureUIShown.so",
         true,
         {},
         {"LoadUIModule", "CreateMainWindow", "Show", "GetMainWnd"},
         {}},
        {"shown (absolute path)",
         {{"NormalUI", folder + "/libFixtureUIKind1.so"}},
         "libFixtureUIKind1.so",
         true,
         {},
         {"LoadUIModule", "CreateMainWindow", "GetMainWnd", "GetMainWnd", "Show", "GetMainWnd"},
         {}},
        {"first of two rows with one key",
         {{"NormalUI", "libFixtureUIShown.so"}, {"NormalUI", "libFixtureUINullWindow.so"}},
         "libFixtureUIShown.so",
         true,
         {},
         {"LoadUIModule", "CreateMainWindow", "Show", "GetMainWnd"},
         {}},
        {"no load entry",
         {{"NormalUI", "libFixtureUINoLoad.so"}},
         "libFixtureUINoLoad.so",
         false,
         {"Error: 找不到初始化函数"},
         {},
         {}},
        {"null main window",
         {{"NormalUI", "libFixtureUINullWindow.so"}},
         "libFixtureUINullWindow.so",
         false,
         {},
         {"LoadUIModule", "CreateMainWindow"},
         {}},
        {"kind 2",
         {{"NormalUI", "libFixtureUIKind2.so"}},
         "libFixtureUIKind2.so",
         false,
         {},
         {"LoadUIModule", "CreateMainWindow", "Close", "Destroy", "UnLoadUIModule"},
         {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRows(c.rows);
        client::CUIModuleMgr manager;
        manager.SetQuitHandler([this](int code) { quits_.push_back(code); });
        prompts_.clear();
        quits_.clear();
        void* window = manager.ShowUI();
        EXPECT_EQ(window != nullptr, c.shown);
        EXPECT_EQ(prompts_, c.prompts);
        EXPECT_EQ(quits_, c.quits);
        // GetKind and GetShowCommand are not recorded: only the calls that change the module.
        Calls calls = FixtureCallsOf(c.fixture);
        EXPECT_EQ(calls, c.calls);
        if (c.shown) {
            EXPECT_EQ(manager.CurrentKey(), "NormalUI");
            EXPECT_EQ(manager.MainWindow(), window);
            EXPECT_EQ(tradeKit::GetUISetting().Path, c.rows.front().Path);
            EXPECT_EQ(tradeKit::GetUISetting().Extra, "row0");
        }
        manager.FreeModule();
    }
}

TEST_F(UIModuleMgrTest, LibraryThatDoesNotLoadIsReportedWithTheSystemText) {
    WriteRows({{"NormalUI", "libNoSuchModule.so"}});
    EXPECT_EQ(manager_.ShowUI(), nullptr);
    ASSERT_EQ(prompts_.size(), 1u);
    EXPECT_EQ(
        prompts_[0].rfind("Error: Could not load UI lib libNoSuchModule.so.  System Error: ", 0),
        0u)
        << prompts_[0];
    // dlerror's own text follows, naming the file it looked for.
    EXPECT_NE(prompts_[0].find(qvEngine::ProgramFolder() + "/libNoSuchModule.so"),
              std::string::npos);
    EXPECT_FALSE(manager_.HasModuleHandle());
}

// The quit: the module is closed, then destroyed; the quit is posted and the library's unload entry
// called (or its absence reported, and the quit goes on).
TEST_F(UIModuleMgrTest, UnloadClosesDestroysQuitsAndUnloads) {
    struct SCase {
        std::string fixture;
        Calls calls;
        std::vector<std::string> prompts;
    };
    const std::vector<SCase> cases = {
        {"libFixtureUIShown.so", {"Close", "Destroy", "UnLoadUIModule"}, {}},
        {"libFixtureUINoUnload.so", {"Close", "Destroy"}, {"Error: 找不到卸载函数"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.fixture);
        WriteRows({{"NormalUI", c.fixture}});
        client::CUIModuleMgr manager;
        std::vector<int> quits;
        manager.SetQuitHandler([&](int code) { quits.push_back(code); });
        prompts_.clear();
        ASSERT_NE(manager.ShowUI(), nullptr);
        FixtureCallsOf(c.fixture);
        manager.UnloadUI();
        EXPECT_EQ(FixtureCallsOf(c.fixture), c.calls);
        EXPECT_EQ(quits, std::vector<int>{0});
        EXPECT_EQ(prompts_, c.prompts);
        EXPECT_EQ(manager.CurrentKey(), "");
        EXPECT_EQ(manager.MainWindow(), nullptr);
        // The library stays loaded until the program's exit, and is not loaded a second time.
        EXPECT_TRUE(manager.HasModuleHandle());
        EXPECT_FALSE(manager.LoadUI());
        manager.FreeModule();
        EXPECT_FALSE(manager.HasModuleHandle());
    }
}

TEST_F(UIModuleMgrTest, UnloadWithoutAModuleStillQuits) {
    WriteRows({});
    manager_.UnloadUI();
    EXPECT_EQ(quits_, std::vector<int>{0});
    EXPECT_TRUE(prompts_.empty());
}

}  // namespace
