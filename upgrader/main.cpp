// The upgrader: started by the client's log-in dialog with one argument (see CommandLine.h), it
// updates the trading script and downloads a newer installer from the update server, showing only
// a tray icon while it works.
#include <QApplication>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "procKit/NamedObjects.h"
#include "upgrader/CommandLine.h"
#include "upgrader/Conversation.h"
#include "upgrader/DataFolder.h"
#include "upgrader/Install.h"
#include "upgrader/Log.h"
#include "upgrader/NamedObjects.h"
#include "upgrader/Settings.h"
#include "upgrader/UpdaterWindow.h"

namespace {

// A wait in milliseconds from the environment (tests), taken only between 1 and limit; otherwise
// fallback.
std::chrono::milliseconds WaitFromEnvironment(const char* name,
                                              std::chrono::milliseconds fallback,
                                              std::chrono::milliseconds limit) {
    const char* text = std::getenv(name);
    if (text == nullptr) {
        return fallback;
    }
    char* end = nullptr;
    const long long ms = std::strtoll(text, &end, 10);
    return end != text && *end == '\0' && ms > 0 && ms <= limit.count()
               ? std::chrono::milliseconds(ms)
               : fallback;
}

// QV_UPGRADER_REPLY_WAIT_MS shortens the 600-second wait for the server (tests).
std::chrono::milliseconds ReplyWait() {
    return WaitFromEnvironment("QV_UPGRADER_REPLY_WAIT_MS", upgrader::kDefaultReplyWait,
                               upgrader::kDefaultReplyWait - std::chrono::milliseconds(1));
}

const char* SettingsProblem(upgrader::SettingsResult result) {
    switch (result) {
        case upgrader::SettingsResult::kMissing:
            return "missing";
        case upgrader::SettingsResult::kTooOpen:
            return "must be a file of this user with mode 0600";
        case upgrader::SettingsResult::kInvalid:
            return "unreadable or invalid";
        case upgrader::SettingsResult::kOk:
            break;
    }
    return "ok";
}

}  // namespace

int main(int argc, char** argv) {
    using namespace upgrader;
    if (argc != 2 || argv[1][0] != '-') {
        return 0;
    }
    procKit::NamedLock instance;
    if (!instance.TryHoldExclusive(kUpgraderName)) {
        return 0;  // another upgrader runs
    }
    UpdateArgs args;
    const ArgsResult parsed = ParseCommandLine(argv[1], &args);
    if (parsed != ArgsResult::kOk) {
        Log("command line refused (%d)", static_cast<int>(parsed));
        return 0;
    }
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    UpdateState state;
    ConversationSetup setup;
    setup.Args = args;
    setup.DataFolder = ChooseDataFolder(ProgramFolder());
    setup.ReplyWait = ReplyWait();
    const std::string deploy = setup.DataFolder + "/config/deploy.json";
    const SettingsResult read = ReadUpdateSettings(deploy, &setup.Settings);
    if (read != SettingsResult::kOk) {
        Log("deployment settings %s: %s", deploy.c_str(), SettingsProblem(read));
    }

    UpdateConversation* running = nullptr;
    UpdaterWindow window(args, state, [&running] {
        if (running != nullptr) {
            running->Interrupt();
        }
    });
    window.ListenForClose();
    window.SetInstaller([&setup, &state] {
        InstallSetup install;
        {
            std::lock_guard<std::mutex> lock(state.ChoiceMutex);
            install.InstallerPath = InstallerPath(setup.DataFolder, state.InstallerName);
        }
        install.CopyFolder = setup.DataFolder + "/" + kInstallFolder;
        install.Key = setup.Settings.HasKey ? &setup.Settings.Key : nullptr;
        install.RunningVersion = setup.Args.ClientVersion;
        install.InstallerCap = setup.Settings.InstallerCap;
        install.RuntimeDir = procKit::RuntimeDir();
        // Tests on a loaded machine lengthen the waits for a client's end (up to an hour).
        constexpr std::chrono::hours kLongest{1};
        install.CloseWait = WaitFromEnvironment("QV_UPGRADER_CLOSE_WAIT_MS", kCloseWait, kLongest);
        install.KillWait = WaitFromEnvironment("QV_UPGRADER_KILL_WAIT_MS", kKillWait, kLongest);
        return InstallUpdate(install);
    });
    WindowBridge bridge(window);
    UpdateConversation conversation(setup, state, bridge);
    running = &conversation;
    window.SetLocalDownload([&conversation] { return conversation.DownloadChosen(); });

    std::atomic<bool> done{false};
    std::thread worker([&] {
        conversation.Run();
        done = true;
    });
    if (!window.Exiting()) {
        QApplication::exec();
    }
    // The worker may still wait in a message to the window: keep handling them until it ends, and
    // the download thread too.
    conversation.Interrupt();
    while (!done || window.DownloadRunning()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    worker.join();
    return 0;
}
