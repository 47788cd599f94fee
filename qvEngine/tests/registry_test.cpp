#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CallLog.h"
#include "FakeNetworkNode.h"
#include "qvEngine/ByteOrder.h"
#include "qvEngine/ProgramFolder.h"
#include "qvEngine/Prompt.h"
#include "qvEngine/ServerList.h"
#include "qvEngine/qvCore.h"
#include "qvEngine/qvNode.h"

namespace {

// A node that records its start and stop under its type.
class RecordingNode : public qvNode {
public:
    explicit RecordingNode(int type) : type_(type) {}
    void Init() override { TestCallLog().push_back("init " + std::to_string(type_)); }
    void Release() override { TestCallLog().push_back("release " + std::to_string(type_)); }

private:
    int type_;
};

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestCallLog().clear();
        previous_hook_ =
            qvEngine::SetPromptHook([this](const std::string& text, const std::string& caption) {
                prompts_.push_back({text, caption});
            });
    }
    void TearDown() override { qvEngine::SetPromptHook(previous_hook_); }

    std::string ModulePath(const std::string& name) {
        return qvEngine::ProgramFolder() + "/lib" + name + ".so";
    }

    qvCore core_;
    std::vector<std::pair<std::string, std::string>> prompts_;
    qvEngine::PromptHook previous_hook_;
};

TEST_F(RegistryTest, InstanceFollowsTheLiveRegistry) {
    EXPECT_EQ(qvCore::Instance(), &core_);
    {
        qvCore inner;
        EXPECT_EQ(qvCore::Instance(), &inner);
    }
    EXPECT_EQ(qvCore::Instance(), nullptr);
}

TEST_F(RegistryTest, UnregisteredTypesAreNull) {
    for (int type : {0, 1, 6, 7, 12, -1}) {
        EXPECT_EQ(core_.GetNode(CoreNodeType(type)), nullptr) << type;
    }
}

TEST_F(RegistryTest, FirstNodeOfATypeStaysAndRemovalIsByExactPointer) {
    RecordingNode a(3), b(3);
    core_.AddNode(NODE_TRADER, &a);
    core_.AddNode(NODE_TRADER, &b);
    EXPECT_EQ(core_.GetNode(NODE_TRADER), &a);
    core_.RemoveNode(&b);
    EXPECT_EQ(core_.GetNode(NODE_TRADER), &a);
    core_.RemoveNode(&a);
    EXPECT_EQ(core_.GetNode(NODE_TRADER), nullptr);

    core_.AddNode(NODE_TIME, &a);
    core_.RemoveNode(NODE_TRADER);  // absent: nothing happens
    EXPECT_EQ(core_.GetNode(NODE_TIME), &a);
    core_.RemoveNode(NODE_TIME);
    EXPECT_EQ(core_.GetNode(NODE_TIME), nullptr);
}

class OtherNode : public qvNode {
public:
    void Init() override {}
    void Release() override {}
};

// Typed lookups keep their last answer: every change of the registry must show at once.
TEST_F(RegistryTest, TypedLookupsFollowEveryChangeOfTheRegistry) {
    RecordingNode a(3), b(3);
    OtherNode other;
    const auto trader = [] { return qvGetNode<RecordingNode>(NODE_TRADER); };
    EXPECT_EQ(trader(), nullptr);
    core_.AddNode(NODE_TRADER, &a);
    EXPECT_EQ(trader(), &a);
    EXPECT_EQ(qvGetNode<RecordingNode>(NODE_TIME), nullptr);  // another type, same interface
    EXPECT_EQ(trader(), &a);
    EXPECT_EQ(qvGetNode<OtherNode>(NODE_TRADER), nullptr);  // another class
    core_.RemoveNode(&a);
    EXPECT_EQ(trader(), nullptr);
    core_.AddNode(NODE_TRADER, &b);
    EXPECT_EQ(trader(), &b);
    core_.RemoveNode(NODE_TRADER);
    core_.AddNode(NODE_TRADER, &other);
    EXPECT_EQ(trader(), nullptr);
    EXPECT_EQ(qvGetNode<OtherNode>(NODE_TRADER), &other);
    {
        qvCore inner;  // the live registry is another one, without nodes
        EXPECT_EQ(qvGetNode<OtherNode>(NODE_TRADER), nullptr);
        inner.AddNode(NODE_TRADER, &a);
        EXPECT_EQ(trader(), &a);
    }
    EXPECT_EQ(trader(), nullptr);  // no live registry
    core_.RemoveNode(&other);
}

TEST_F(RegistryTest, StartAndStopOrdersSkipAbsentAndNullNodes) {
    RecordingNode n1(1), n3(3), n5(5), n11(11);
    core_.AddNode(NODE_HTTP_SERVICE, &n11);
    core_.AddNode(NODE_TRADER, &n3);
    core_.AddNode(NODE_NETWORK, &n1);
    core_.AddNode(NODE_TIME, &n5);
    core_.AddNode(NODE_CLIENT_BASE, nullptr);
    core_.InitNodes();
    core_.ReleaseNodes();
    EXPECT_EQ(TestCallLog(),
              (std::vector<std::string>{"init 1", "init 5", "init 3", "init 11", "release 3",
                                        "release 5", "release 1", "release 11"}));
}

TEST_F(RegistryTest, StartAndStopOrdersWithEveryNodeTypePresent) {
    std::vector<std::unique_ptr<RecordingNode>> nodes;
    for (int type = 11; type >= 1; --type) {  // registration order plays no part
        nodes.push_back(std::make_unique<RecordingNode>(type));
        core_.AddNode(CoreNodeType(type), nodes.back().get());
    }
    core_.InitNodes();
    core_.ReleaseNodes();
    std::vector<std::string> expected;
    for (int type : {1, 2, 5, 9, 3, 4, 6, 7, 8, 10, 11}) {
        expected.push_back("init " + std::to_string(type));
    }
    for (int type : {7, 6, 4, 3, 5, 9, 2, 1, 8, 10, 11}) {
        expected.push_back("release " + std::to_string(type));
    }
    EXPECT_EQ(TestCallLog(), expected);
    for (auto& node : nodes) {
        core_.RemoveNode(node.get());
    }
}

TEST_F(RegistryTest, GoodModulesInstallStartReleaseAndUnload) {
    // The type-5 module's Init notifies the observer that lives in the type-3 module.
    EXPECT_EQ(core_.LoadqvModule(ModulePath("TestTraderModule")), 1);
    EXPECT_EQ(core_.LoadqvModule(ModulePath("TestTraderModule")), 0);  // loaded once
    EXPECT_EQ(core_.LoadqvModule("libTestTimeModule.so"), 1);          // bare name: program folder
    ASSERT_NE(core_.GetNode(NODE_TRADER), nullptr);
    ASSERT_NE(core_.GetNode(NODE_TIME), nullptr);

    core_.InitNodes();
    core_.ReleaseNodes();
    EXPECT_EQ(core_.UnLoadqvModule("libTestTimeModule.so"), 1);
    EXPECT_EQ(core_.UnLoadqvModule(ModulePath("TestTraderModule")), 1);
    EXPECT_EQ(core_.GetNode(NODE_TRADER), nullptr);
    EXPECT_EQ(core_.GetNode(NODE_TIME), nullptr);
    EXPECT_EQ(TestCallLog(),
              (std::vector<std::string>{"install 3", "init 5", "trader heard time", "init 3",
                                        "release 3", "release 5", "uninstall 3"}));
    EXPECT_TRUE(prompts_.empty());
}

// Links, "." and ".." and a bare name all spell the same file: it is one module, installed once and
// unloaded by any of its spellings. A second hard link to the file is that module as well.
TEST_F(RegistryTest, OneFileUnderSeveralSpellingsIsOneModule) {
    const std::string program = qvEngine::ProgramFolder();
    const std::string path = ModulePath("TestTraderModule");
    const std::filesystem::path links =
        std::filesystem::temp_directory_path() / ("qvlinks" + std::to_string(getpid()));
    std::filesystem::create_directories(links);
    std::filesystem::create_symlink(path, links / "libLinked.so");
    std::filesystem::create_directory_symlink(program, links / "bin");
    const std::string hard = program + "/libTestTraderHardLink.so";
    std::filesystem::remove(hard);
    std::filesystem::create_hard_link(path, hard);

    EXPECT_EQ(core_.LoadqvModule(path), 1);
    const std::string spellings[] = {
        program + "/../" + std::filesystem::path(program).filename().string() +
            "/libTestTraderModule.so",
        program + "/./libTestTraderModule.so",
        "libTestTraderModule.so",
        (links / "libLinked.so").string(),
        (links / "bin" / "libTestTraderModule.so").string(),
        hard,
    };
    for (const std::string& spelling : spellings) {
        EXPECT_EQ(core_.LoadqvModule(spelling), 0) << spelling;
    }
    EXPECT_EQ(TestCallLog(), std::vector<std::string>{"install 3"});
    EXPECT_EQ(core_.UnLoadqvModule(spellings[3]), 1);
    EXPECT_EQ(core_.UnLoadqvModule(path), 0);
    EXPECT_EQ(TestCallLog(), (std::vector<std::string>{"install 3", "uninstall 3"}));
    EXPECT_EQ(core_.GetNode(NODE_TRADER), nullptr);
    EXPECT_TRUE(prompts_.empty());
    for (const std::string& spelling : spellings) {
        core_.UnLoadqvModule(spelling);
    }
    std::filesystem::remove_all(links);
    std::filesystem::remove(hard);
}

TEST_F(RegistryTest, UnloadableFilesPromptOnceAndGiveNoNode) {
    const std::string missing = ModulePath("NoSuchModule");
    const std::filesystem::path not_elf = std::filesystem::temp_directory_path() / "libqvNotElf.so";
    std::ofstream(not_elf) << "this is not a shared library\n";

    for (const std::string& name : {missing, not_elf.string()}) {
        prompts_.clear();
        EXPECT_EQ(core_.LoadqvModule(name), 0);
        ASSERT_EQ(prompts_.size(), 1u) << name;
        EXPECT_EQ(prompts_[0].first.rfind(
                      "Could not load dynamic library " + name + ".  System Error: ", 0),
                  0u)
            << prompts_[0].first;
        EXPECT_EQ(prompts_[0].second, "Error");

        EXPECT_EQ(core_.LoadqvModule(name), 0);  // remembered: no second box
        EXPECT_EQ(prompts_.size(), 1u);
        EXPECT_EQ(core_.UnLoadqvModule(name), 0);  // forgotten now
    }
    for (int type = 1; type <= 11; ++type) {
        EXPECT_EQ(core_.GetNode(CoreNodeType(type)), nullptr);
    }
    std::filesystem::remove(not_elf);
}

// A plug-in file cut short (an interrupted copy) is refused with the loading prompt before the
// loader maps it: mapped pages past the end of a file kill the process.
TEST_F(RegistryTest, PluginFilesCutShortAreRefusedBeforeLoading) {
    namespace fs = std::filesystem;
    const fs::path good = ModulePath("TestTimeModule");
    const auto size = fs::file_size(good);
    // Below the run's own data folder (ctest gives one), else the temporary folder.
    const char* home = std::getenv("XDG_DATA_HOME");
    std::string folderTemplate =
        std::string(home != nullptr ? home : "/tmp") + "/cut_plugins_XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate.data()), nullptr);
    const fs::path folder = folderTemplate;
    struct SCase {
        const char* Name;
        uintmax_t Size;  // bytes kept
    };
    const SCase cases[] = {
        {"empty", 0},
        {"inside the ELF header", 40},
        {"inside the program headers", 100},
        {"half", size / 2},
        {"all but the last byte", size - 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path cut = folder / ("libCut" + std::to_string(c.Size) + ".so");
        fs::copy_file(good, cut);
        fs::resize_file(cut, c.Size);
        prompts_.clear();
        EXPECT_EQ(core_.LoadqvModule(cut.string()), 0);
        ASSERT_EQ(prompts_.size(), 1u);
        EXPECT_EQ(prompts_[0].first.rfind(
                      "Could not load dynamic library " + cut.string() + ".  System Error: ", 0),
                  0u)
            << prompts_[0].first;
        EXPECT_EQ(core_.GetNode(NODE_TIME), nullptr);
    }
    // The whole file still loads.
    const fs::path whole = folder / "libWhole.so";
    fs::copy_file(good, whole);
    prompts_.clear();
    EXPECT_EQ(core_.LoadqvModule(whole.string()), 1);
    EXPECT_TRUE(prompts_.empty());
    EXPECT_NE(core_.GetNode(NODE_TIME), nullptr);
    EXPECT_EQ(core_.UnLoadqvModule(whole.string()), 1);
    fs::remove_all(folder);
}

TEST_F(RegistryTest, LibraryWithoutEntryPointsStaysLoadedWithoutNode) {
    const std::string path = ModulePath("TestNoEntryModule");
    EXPECT_EQ(core_.LoadqvModule(path), 0);
    EXPECT_TRUE(prompts_.empty());
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(handle, nullptr);
    EXPECT_EQ(core_.UnLoadqvModule(path), 0);
    EXPECT_EQ(core_.UnLoadqvModule(path), 0);  // the name was forgotten by the first call
    // Still loaded: the registry does not free a library it could not uninstall.
    EXPECT_NE(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    for (int type = 1; type <= 11; ++type) {
        EXPECT_EQ(core_.GetNode(CoreNodeType(type)), nullptr);
    }
}

TEST_F(RegistryTest, UnloadOfUnknownNameChangesNothing) {
    EXPECT_EQ(core_.UnLoadqvModule("never-loaded"), 0);
}

TEST_F(RegistryTest, ServerListQueriesReadTheNetworkNode) {
    EXPECT_EQ(Network_HasMarketServer(), 0);  // no network node
    FakeNetworkNode network;
    core_.AddNode(NODE_NETWORK, &network);
    EXPECT_EQ(Network_HasMarketServer(), 0);
    EXPECT_EQ(Network_HasMarketDownServer(), 0);
    network.list.Market.insert({"10.0.0.1", 7000});
    EXPECT_EQ(Network_HasMarketServer(), 1);
    EXPECT_EQ(Network_HasMarketDownServer(), 0);
    network.list.MarketDown.insert({"10.0.0.2", 7001});
    EXPECT_EQ(Network_HasMarketDownServer(), 1);
}

TEST(ByteOrderTest, LittleEndianHostReturnsArgumentsUnchanged) {
    // This project builds for little-endian hosts only; the first call must already be right.
    EXPECT_EQ(letohll(INT64_C(0x0102030405060708)), INT64_C(0x0102030405060708));
    EXPECT_EQ(letohs(int16_t(-2)), int16_t(-2));
    EXPECT_EQ(letohl(INT32_MIN), INT32_MIN);
    EXPECT_EQ(htoles(int16_t(0x1234)), int16_t(0x1234));
    EXPECT_EQ(htolel(0x12345678), 0x12345678);
    EXPECT_EQ(htolell(INT64_MAX), INT64_MAX);
}

}  // namespace
