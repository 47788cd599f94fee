// The upgrader's window and its conversation in the test's process (offscreen) against
// tests/sim/update_server.py: the list of download places as the server offers it, the links behind
// their entries, and "本地下载" downloading the installer on its own thread over the run's
// connection, with the queue text while the server queues it.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <atomic>
#include <fstream>
#include <thread>

#include "MouseEvents.h"
#include "UpgraderSuite.h"
#include "WindowFixture.h"
#include "upgrader/ChoiceDialog.h"
#include "upgrader/UpdaterWindow.h"

namespace upgraderTest {
namespace {

using upgrader::ChoiceDialog;

template <typename Condition>
void PumpUntil(Condition condition) {
    while (!condition()) {
        WindowHarness::Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

class UpgraderWindowE2E : public UpgraderSuite {
protected:
    void SetUp() override {
        UpgraderSuite::SetUp();
        harness_ = std::make_unique<WindowHarness>();
    }
    void TearDown() override {
        if (conversation_) {
            conversation_->Interrupt();
        }
        harness_->WaitForDownload();
        harness_.reset();
        conversation_.reset();
        bridge_.reset();
    }

    // Runs the conversation on a worker thread that reaches the window as the program's does;
    // the choice dialog once the worker has ended. The client's script is the offered one unless
    // asked otherwise (the server's queue and hold apply to the script's download too).
    ChoiceDialog* RunToTheChoice(int port, const std::string& scriptVersion = "1.0.0.1") {
        upgrader::UpdateArgs args = Args(port);
        args.ScriptVersion = scriptVersion;
        upgrader::UpdaterWindow& window = harness_->Window();
        bridge_ = std::make_unique<upgrader::WindowBridge>(window);
        conversation_ = std::make_unique<upgrader::UpdateConversation>(
            ConversationFor(args, upgrader::kDefaultReplyWait), harness_->state_, *bridge_);
        window.SetLocalDownload([this] { return conversation_->DownloadChosen(); });
        std::atomic<bool> done{false};
        std::thread worker([&] {
            conversation_->Run();
            done = true;
        });
        PumpUntil([&] { return done.load(); });
        worker.join();
        return window.ChoiceListDialog();
    }
    static void ClickEntry(ChoiceDialog* dialog, int entry) {
        Click(dialog, dialog->HotAreas().at(static_cast<size_t>(entry)).center());
    }
    template <typename T>
    static T* Child(ChoiceDialog* dialog, const char* name) {
        return dialog->findChild<T*>(QString::fromLatin1(name));
    }

    std::unique_ptr<WindowHarness> harness_;
    std::unique_ptr<upgrader::WindowBridge> bridge_;
    std::unique_ptr<upgrader::UpdateConversation> conversation_;
};

// Three fields: three entries in a dialog 35 x 5 high. A link opens; "本地下载" then downloads the
// installer, showing the queue text while the server holds it at queue 3, and "安装" runs the
// installer step.
TEST_F(UpgraderWindowE2E, TheLocalDownloadShowsTheQueueAndEndsInstallable) {
    const std::string hold = folder_ + "/hold";
    auto server =
        StartServer({"--links", "2", "--queue", "3", "--hold-file", hold, "--chunk", "512"});
    ASSERT_TRUE(server);
    ChoiceDialog* dialog = RunToTheChoice(server->Port());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->size(), QSize(280, 175));
    ASSERT_EQ(dialog->HotAreas().size(), 3u);
    ClickEntry(dialog, 1);
    EXPECT_EQ(harness_->opened_, std::vector<std::string>{"http://downloads.example/1/qvSetup"});

    ClickEntry(dialog, 0);
    auto* queue = Child<QLineEdit>(dialog, "queue");
    ASSERT_NE(queue, nullptr);
    upgrader::UpdaterWindow& window = harness_->Window();
    PumpUntil([&] { return queue->isVisible() || window.Exiting(); });
    ASSERT_FALSE(window.Exiting());
    EXPECT_EQ(queue->text().toStdString(), "3");
    EXPECT_TRUE(Child<QLabel>(dialog, "queueText")->isVisible());
    EXPECT_FALSE(Child<QLabel>(dialog, "percent")->isVisible());
    auto* install = Child<QPushButton>(dialog, "install");
    EXPECT_FALSE(install->isEnabled());
    std::ofstream(hold) << "go";

    PumpUntil([&] { return install->isEnabled() || window.Exiting(); });
    ASSERT_FALSE(window.Exiting());
    EXPECT_EQ(Child<QLabel>(dialog, "percent")->text().toStdString(), "下载成功");
    EXPECT_FALSE(queue->isVisible());
    EXPECT_EQ(ReadFile(Installer()), Exported("installer.exe"));
    install->click();
    EXPECT_EQ(harness_->installs_, 1);
    EXPECT_TRUE(window.Exiting());
    conversation_.reset();  // the connection closes
    EXPECT_EQ(Letters(*server), "LVN");
    EXPECT_EQ(RequestOf(*server, 'N')["offset"].asInt(), 0);
}

// Every entry's link is clicked: only the http and https places the server offered open, each its
// own; nothing is downloaded.
struct Offer {
    std::vector<std::string> flags;
    std::vector<std::string> opened;
};

class UpgraderOffers : public UpgraderWindowE2E, public testing::WithParamInterface<Offer> {};

TEST_P(UpgraderOffers, OpenTheirOwnWebLinks) {
    auto server = StartServer(GetParam().flags);
    ASSERT_TRUE(server);
    ChoiceDialog* dialog = RunToTheChoice(server->Port(), "0.0.0.0001");
    ASSERT_NE(dialog, nullptr);
    const size_t entries = dialog->HotAreas().size();
    ASSERT_EQ(entries, GetParam().opened.size() + 1);
    EXPECT_EQ(dialog->size(), ChoiceDialog::ListSize(static_cast<int>(entries)));
    for (size_t entry = 1; entry < entries; ++entry) {
        ClickEntry(dialog, static_cast<int>(entry));
    }
    EXPECT_EQ(harness_->opened_, GetParam().opened);
    EXPECT_TRUE(harness_->prompts_.empty());
    Child<QPushButton>(dialog, "quit")->click();  // hidden until a download starts
    static_cast<QDialog*>(dialog)->reject();
    EXPECT_TRUE(harness_->Window().Exiting());
    EXPECT_EQ(harness_->downloads_, 0);
    conversation_.reset();
    EXPECT_EQ(Letters(*server), "LUV");
    EXPECT_FALSE(Exists(Installer()));
}

INSTANTIATE_TEST_SUITE_P(
    Offers,
    UpgraderOffers,
    testing::Values(Offer{{"--ten-links"},
                          {"http://mirror1.example/qvSetup", "http://mirror2.example/qvSetup",
                           "http://mirror3.example/qvSetup", "http://mirror4.example/qvSetup",
                           "http://mirror5.example/qvSetup", "http://mirror6.example/qvSetup",
                           "http://mirror7.example/qvSetup", "http://mirror8.example/qvSetup",
                           "http://mirror9.example/qvSetup"}},
                    Offer{{"--other-schemes"},
                          {"http://mirror.example/a", "https://mirror.example/c"}}));

// An installer whose signature fails is deleted by the local download, and the program ends.
TEST_F(UpgraderWindowE2E, ARefusedInstallerEndsTheProgram) {
    auto server = StartServer({"--links", "1", "--bad-signature"});
    ASSERT_TRUE(server);
    ChoiceDialog* dialog = RunToTheChoice(server->Port());
    ASSERT_NE(dialog, nullptr);
    ClickEntry(dialog, 0);
    PumpUntil([&] { return harness_->Window().Exiting(); });
    EXPECT_FALSE(Exists(Installer()));
    EXPECT_EQ(harness_->installs_, 0);
    EXPECT_FALSE(Child<QPushButton>(dialog, "install")->isEnabled());
}

}  // namespace
}  // namespace upgraderTest
