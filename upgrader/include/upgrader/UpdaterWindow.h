// The hidden window of the upgrader (a QObject named "upgrader", never shown): the tray icon with
// its tip and its menu item 10001 "退出", the upgrader's own socket (where "close" is the window's
// close request, ignored until the installer is finished), the handling of the worker's messages
// and the dialogs they open (107, the question once the installer is complete; 108, the choice of
// a download place and the download's progress, whose download runs on a thread of its own). Every
// way out goes through Exit().
#pragma once

#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "upgrader/CommandLine.h"
#include "upgrader/InstallOutcome.h"
#include "upgrader/UpdateState.h"
#include "upgrader/UpdateWindow.h"

class QMenu;
class QSocketNotifier;

namespace upgrader {

class AskDialog;
class ChoiceDialog;

inline constexpr int kMenuExit = 10001;
inline constexpr char kMenuExitText[] = "退出";
inline constexpr int kTrayTipBytes = 127;

class UpdaterWindow : public QObject {
public:
    // interrupt: ends the worker's waits when the program ends.
    UpdaterWindow(const UpdateArgs& args, UpdateState& state, std::function<void()> interrupt);
    ~UpdaterWindow() override;

    // Listens on the upgrader's socket; false when it cannot.
    bool ListenForClose();

    // What "是" and "安装" run before the program ends: closing the client and starting the
    // installer.
    void SetInstaller(std::function<InstallOutcome()> installer);
    // Runs the installer (when one is set), then ends the program.
    void Install();
    // What "本地下载" runs on a thread of its own: the installer's download over the run's
    // connection; false when it failed (the program then ends).
    void SetLocalDownload(std::function<bool()> download);
    // True while that thread runs (the program waits for it before it ends).
    bool DownloadRunning() const { return downloading_; }

    // The messages (window thread).
    void Fail();
    void AskInstall();
    void ShowList();
    void ScriptReady();
    void CloseRequest();  // WM_CLOSE
    void Exit();
    // The tray icon's callback: the tip is refreshed; a double click shows the hidden choice
    // dialog again.
    void TrayActivated(QSystemTrayIcon::ActivationReason reason);

    std::string TipText() const;
    QSystemTrayIcon* Tray() const { return tray_.get(); }
    QMenu* Menu() const { return menu_.get(); }
    bool Exiting() const { return exiting_; }
    AskDialog* AskInstallDialog() const { return ask_.get(); }
    ChoiceDialog* ChoiceListDialog() const { return choice_.get(); }

private:
    void ReadLocalMessage();
    void RefreshTip();
    void StartLocalDownload();
    void OpenEntryLink(int entry);

    UpdateArgs args_;
    UpdateState& state_;
    std::function<void()> interrupt_;
    std::function<InstallOutcome()> installer_;
    std::unique_ptr<AskDialog> ask_;
    std::unique_ptr<ChoiceDialog> choice_;
    std::function<bool()> local_download_;
    std::thread download_thread_;
    std::atomic<bool> downloading_{false};
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    QTimer tip_timer_;
    int listener_ = -1;
    std::string listener_path_;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool exiting_ = false;
};

// The worker's side: each message is handled on the window's thread while the worker waits.
class WindowBridge : public IUpdateWindow {
public:
    explicit WindowBridge(UpdaterWindow& window) : window_(window) {}
    void Fail() override;
    void AskInstall() override;
    void ShowList() override;
    void ScriptReady() override;

private:
    void Call(void (UpdaterWindow::*handler)());

    UpdaterWindow& window_;
};

}  // namespace upgrader
