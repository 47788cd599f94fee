// The conversation against the simulated update server: the script and version steps, resumed and
// complete files, the queue, every fault switch of the server, splits at every byte, the user and
// host limits of the command line.
#include <gtest/gtest.h>

#include <thread>

#include "UpgraderSuite.h"
#include "upgrader/CommandLine.h"
#include "upgrader/Gbk.h"

namespace upgraderTest {
namespace {

using Messages = std::vector<std::string>;

class UpgraderConversationE2E : public UpgraderSuite {};

TEST_F(UpgraderConversationE2E, ANewScriptIsPutInPlaceAndTheInstallerDownloaded) {
    auto server = StartServer({});
    ASSERT_TRUE(server);
    PutOldScript();
    EXPECT_EQ(Run(Args(server->Port())), (Messages{"ScriptReady", "AskInstall"}))
        << server->Stderr();
    EXPECT_EQ(Letters(*server), "LUVN");
    EXPECT_EQ(ReadFile(ScriptFile()), Exported("script.lua"));
    EXPECT_FALSE(Exists(ScriptTemp()));
    EXPECT_EQ(ReadFile(Installer()), Exported("installer.exe"));
    EXPECT_TRUE(state_.Finished);
    EXPECT_EQ(state_.InstallerOnDisk, static_cast<int64_t>(Exported("installer.exe").size()));
    const Json::Value script = RequestOf(*server, 'L');
    EXPECT_EQ(script["number"].asInt(), 32);
    EXPECT_EQ(script["version"].asString(), "0.0.0.0001");
    EXPECT_EQ(script["user"].asString(), "trader");
    EXPECT_EQ(RequestOf(*server, 'V')["version"].asString(), "1.0.0.0");
    EXPECT_EQ(RequestOf(*server, 'U')["offset"].asInt(), 0);
}

TEST_F(UpgraderConversationE2E, ACurrentScriptIsAnnouncedUntouchedAndACurrentVersionEnds) {
    auto server = StartServer({"--script-version", "0.0.0.0001", "--installer-version", "1.0.0.0"});
    ASSERT_TRUE(server);
    PutOldScript();
    EXPECT_EQ(Run(Args(server->Port())), (Messages{"ScriptReady", "Fail"}));
    EXPECT_EQ(Letters(*server), "LV");
    EXPECT_EQ(ReadFile(ScriptFile()), kOldScript);
    EXPECT_FALSE(Exists(ScriptTemp()));
}

TEST_F(UpgraderConversationE2E, APartialInstallerIsResumedAndACompleteOneIsNotAskedFor) {
    // 896 bytes of content and the 104-byte trailer: 1000 bytes announced.
    auto server = StartServer({"--installer-bytes", "896", "--script-version", "0.0.0.0001"});
    ASSERT_TRUE(server);
    const std::string installer = Exported("installer.exe");
    ASSERT_EQ(installer.size(), 1000u);
    WriteFile(Installer(), installer.substr(0, 400));
    EXPECT_EQ(Run(Args(server->Port())), (Messages{"ScriptReady", "AskInstall"}));
    EXPECT_EQ(Letters(*server), "LVN");
    EXPECT_EQ(RequestOf(*server, 'N')["offset"].asInt(), 400);
    EXPECT_EQ(ReadFile(Installer()), installer);

    // Complete on disk (the script too, left as the temporary file): "O", nothing downloaded, the
    // script still verified, moved into place and announced.
    auto again = StartServer({"--installer-bytes", "896"});
    ASSERT_TRUE(again);
    WriteFile(Installer(), Exported("installer.exe"));
    WriteFile(ScriptTemp(), Exported("script.lua"));
    state_.Finished = false;
    EXPECT_EQ(Run(Args(again->Port())), (Messages{"ScriptReady", "AskInstall"}));
    EXPECT_EQ(Letters(*again), "LOVO");
    EXPECT_EQ(ReadFile(ScriptFile()), Exported("script.lua"));
    EXPECT_TRUE(state_.Finished);
}

TEST_F(UpgraderConversationE2E, AQueueRecordShowsThePositionBeforeTheData) {
    const std::string hold = folder_ + "/go";
    auto server =
        StartServer({"--queue", "3", "--hold-file", hold, "--script-version", "0.0.0.0001"});
    ASSERT_TRUE(server);
    RecordingWindow window;
    upgrader::UpdateConversation conversation(
        ConversationFor(Args(server->Port()), upgrader::kDefaultReplyWait), state_, window);
    std::thread worker([&] { conversation.Run(); });
    // The server holds the data until the position was seen (only a hung run gives up).
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (state_.Queue != 3u && window.Messages().size() < 2 &&
           std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(state_.Queue, 3u);
    WriteFile(hold, "go");
    worker.join();
    EXPECT_EQ(window.Messages(), (Messages{"ScriptReady", "AskInstall"}));
    EXPECT_EQ(state_.Queue, 0u);
    EXPECT_EQ(ReadFile(Installer()), Exported("installer.exe"));
}

// Every fault of the server's files: the script in use stays as it was, no installer is offered.
struct FileFault {
    const char* flag;
    std::string letters;  // the requests heard
    bool partRemains;     // the script's part stays for the next run to resume
    bool silent = false;  // the server sends nothing: the wait is shortened once it stays silent
};

class UpgraderFileFaults : public UpgraderSuite, public testing::WithParamInterface<FileFault> {};

TEST_P(UpgraderFileFaults, KeepTheOldScriptAndOfferNothing) {
    const FileFault& fault = GetParam();
    auto server = StartServer({std::string("--") + fault.flag, "--chunk", "512"});
    ASSERT_TRUE(server);
    PutOldScript();
    RecordingWindow window;
    upgrader::UpdateConversation conversation(
        ConversationFor(Args(server->Port()), upgrader::kDefaultReplyWait), state_, window);
    std::thread worker([&] { conversation.Run(); });
    if (fault.silent) {
        // The wait ends only once the server has chosen silence.
        while (server->Records("silent").empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        conversation.SetReplyWait(std::chrono::milliseconds(1));
    }
    worker.join();
    EXPECT_EQ(window.Messages(), Messages{"Fail"}) << server->Stderr();
    EXPECT_EQ(Letters(*server), fault.letters);
    EXPECT_EQ(ReadFile(ScriptFile()), kOldScript);
    EXPECT_EQ(Exists(ScriptTemp()), fault.partRemains);
    if (fault.partRemains) {
        EXPECT_LT(ReadFile(ScriptTemp()).size(), Exported("script.lua").size());
    }
    EXPECT_FALSE(state_.Finished);
    // A refused installer is deleted as well.
    EXPECT_FALSE(Exists(Installer()) && ReadFile(Installer()) == Exported("installer.exe"));
}

INSTANTIATE_TEST_SUITE_P(Switches,
                         UpgraderFileFaults,
                         testing::Values(FileFault{"silent", "LU", true, true},
                                         FileFault{"close-mid-stream", "LU", true},
                                         FileFault{"negative-length", "LU", true},
                                         FileFault{"past-size", "LU", true},
                                         FileFault{"bad-signature", "LUVN", false},
                                         FileFault{"older-version", "LUVN", false},
                                         FileFault{"huge-length", "LV", false}),
                         [](const testing::TestParamInfo<FileFault>& info) {
                             std::string name = info.param.flag;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

// The version step's texts: the base name and the download places.
struct VersionText {
    std::vector<std::string> flags;
    Messages messages;
    std::vector<std::string> entries;
    std::vector<std::string> links;
};

class UpgraderVersionTexts : public UpgraderSuite,
                             public testing::WithParamInterface<VersionText> {};

TEST_P(UpgraderVersionTexts, GiveTheChoiceOrRefuseTheName) {
    const VersionText& text = GetParam();
    auto server = StartServer(text.flags);
    ASSERT_TRUE(server);
    EXPECT_EQ(Run(Args(server->Port())), text.messages);
    EXPECT_EQ(Letters(*server), "LUV");
    std::lock_guard<std::mutex> lock(state_.ChoiceMutex);
    EXPECT_EQ(state_.Entries, text.entries);
    EXPECT_EQ(state_.Links, text.links);
    EXPECT_EQ(state_.EntryCount, static_cast<int>(text.entries.size()));
    EXPECT_FALSE(Exists(folder_ + "/qvSetup.exe"));
}

INSTANTIATE_TEST_SUITE_P(
    Texts,
    UpgraderVersionTexts,
    testing::Values(VersionText{{"--dotdot-name"}, {"ScriptReady", "Fail"}, {}, {}},
                    VersionText{{"--links", "2"},
                                {"ScriptReady", "ShowList"},
                                {"本地下载", "网盘1", "网盘2"},
                                {"http://downloads.example/1/qvSetup",
                                 "http://downloads.example/2/qvSetup"}},
                    VersionText{{"--ten-links"},
                                {"ScriptReady", "ShowList"},
                                {"本地下载", "网盘1", "网盘2", "网盘3", "网盘4", "网盘5", "网盘6",
                                 "网盘7", "网盘8", "网盘9"},
                                {"http://mirror1.example/qvSetup", "http://mirror2.example/qvSetup",
                                 "http://mirror3.example/qvSetup", "http://mirror4.example/qvSetup",
                                 "http://mirror5.example/qvSetup", "http://mirror6.example/qvSetup",
                                 "http://mirror7.example/qvSetup", "http://mirror8.example/qvSetup",
                                 "http://mirror9.example/qvSetup"}},
                    VersionText{{"--other-schemes"},
                                {"ScriptReady", "ShowList"},
                                {"本地下载", "网盘1", "网盘2"},
                                {"http://mirror.example/a", "https://mirror.example/c"}}));

TEST_F(UpgraderConversationE2E, FilesWrittenByteByByteComeOutTheSame) {
    auto server = StartServer({"--split", "--installer-bytes", "700"});
    ASSERT_TRUE(server);
    EXPECT_EQ(Run(Args(server->Port())), (Messages{"ScriptReady", "AskInstall"}));
    EXPECT_EQ(ReadFile(ScriptFile()), Exported("script.lua"));
    EXPECT_EQ(ReadFile(Installer()), Exported("installer.exe"));
}

TEST_F(UpgraderConversationE2E, AfterABadSignatureTheNextRunStartsFromZero) {
    auto bad = StartServer({"--bad-signature", "--installer-version", "1.0.0.0"});
    ASSERT_TRUE(bad);
    PutOldScript();
    EXPECT_EQ(Run(Args(bad->Port())), Messages{"Fail"});
    EXPECT_FALSE(Exists(ScriptTemp()));
    bad->Stop();

    auto good = StartServer({"--installer-version", "1.0.0.0"});
    ASSERT_TRUE(good);
    EXPECT_EQ(Run(Args(good->Port())), (Messages{"ScriptReady", "Fail"}));
    EXPECT_EQ(RequestOf(*good, 'U')["offset"].asInt(), 0);
    EXPECT_EQ(ReadFile(ScriptFile()), Exported("script.lua"));
}

TEST_F(UpgraderConversationE2E, ATwentyByteUserWithADashAndAFortyByteHostReachTheServer) {
    auto server = StartServer({"--installer-version", "1.0.0.0"});
    ASSERT_TRUE(server);
    // Nine characters of two GBK bytes, '-' and 'A': 20 bytes, as the log-in dialog writes them.
    const std::string user = "张三-李四王五赵六钱A";
    std::string gbk;
    ASSERT_TRUE(upgrader::ToGbk(user, &gbk));
    ASSERT_EQ(gbk.size(), 20u);
    // A host text of 40 bytes that resolves to the loopback address.
    const std::string host = "127.0.0." + std::string(31, '0') + "1";
    ASSERT_EQ(host.size(), 40u);
    const std::string argument = "-1.0.0.0-32-%2D%25title-张三%2D李四王五赵六钱A-" + host + "-" +
                                 std::to_string(server->Port()) + "-0.0.0.0001";
    upgrader::UpdateArgs args;
    ASSERT_EQ(upgrader::ParseCommandLine(argument, &args), upgrader::ArgsResult::kOk);
    EXPECT_EQ(args.Title, "-%title");
    EXPECT_EQ(args.User, user);
    EXPECT_EQ(Run(args), (Messages{"ScriptReady", "Fail"}));
    const Json::Value request = RequestOf(*server, 'L');
    // The field is full: no NUL after the name.
    EXPECT_EQ(request["user_hex"].asString().size(), 40u);
    std::string hex;
    for (const unsigned char c : gbk) {
        static const char kHex[] = "0123456789abcdef";
        hex += kHex[c >> 4];
        hex += kHex[c & 0xF];
    }
    EXPECT_EQ(request["user_hex"].asString(), hex);
}

}  // namespace
}  // namespace upgraderTest
