#include "upgrader/UpdaterWindow.h"

#include <unistd.h>

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QSocketNotifier>
#include <QSystemTrayIcon>

#include "procKit/NamedObjects.h"
#include "upgrader/AskDialog.h"
#include "upgrader/ChoiceDialog.h"
#include "upgrader/Gbk.h"
#include "upgrader/Links.h"
#include "upgrader/Log.h"
#include "upgrader/NamedObjects.h"
#include "upgrader/Prompt.h"
#include "window/DialogFrame.h"

namespace upgrader {
namespace {

constexpr int kTipRefreshMs = 1000;
constexpr char kLinkRefused[] = "无法打开该下载地址";

}  // namespace

UpdaterWindow::UpdaterWindow(const UpdateArgs& args,
                             UpdateState& state,
                             std::function<void()> interrupt)
    : args_(args), state_(state), interrupt_(std::move(interrupt)) {
    setObjectName(QStringLiteral("upgrader"));
    menu_ = std::make_unique<QMenu>();
    QAction* quit = menu_->addAction(QString::fromUtf8(kMenuExitText));
    quit->setData(kMenuExit);
    QObject::connect(quit, &QAction::triggered, this, [this] { Exit(); });
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray_ = std::make_unique<QSystemTrayIcon>(UpdaterIcon());
        tray_->setContextMenu(menu_.get());
        QObject::connect(
            tray_.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { TrayActivated(reason); });
        RefreshTip();
        tray_->show();
    }
    tip_timer_.setInterval(kTipRefreshMs);
    QObject::connect(&tip_timer_, &QTimer::timeout, this, [this] { RefreshTip(); });
    tip_timer_.start();
}

UpdaterWindow::~UpdaterWindow() {
    if (download_thread_.joinable()) {
        download_thread_.join();
    }
    notifier_.reset();
    if (listener_ >= 0) {
        close(listener_);
        unlink(listener_path_.c_str());
    }
}

bool UpdaterWindow::ListenForClose() {
    listener_path_ = procKit::SocketPath(kUpgraderName);
    listener_ = listener_path_.empty() ? -1 : procKit::OpenLocalListener(listener_path_);
    if (listener_ < 0) {
        Log("cannot listen on the upgrader's socket");
        return false;
    }
    notifier_ = std::make_unique<QSocketNotifier>(listener_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, this,
                     [this] { ReadLocalMessage(); });
    return true;
}

void UpdaterWindow::ReadLocalMessage() {
    std::string message;
    const procKit::LocalResult result = procKit::ReadLocalMessage(listener_, &message);
    if (result != procKit::LocalResult::kOk) {
        return;
    }
    if (message == kCloseMessage) {
        CloseRequest();
    } else {
        Log("unknown local message of %zu bytes", message.size());
    }
}

std::string UpdaterWindow::TipText() const {
    return CutToGbkBytes(TrayTip(state_, choice_ != nullptr, args_.Title), kTrayTipBytes);
}

void UpdaterWindow::RefreshTip() {
    if (tray_) {
        tray_->setToolTip(QString::fromStdString(TipText()));
    }
}

void UpdaterWindow::TrayActivated(QSystemTrayIcon::ActivationReason reason) {
    RefreshTip();
    if (reason == QSystemTrayIcon::DoubleClick && choice_ && !choice_->isVisible() && !exiting_) {
        ShowCentred(*choice_);
    }
}

void UpdaterWindow::Fail() {
    Exit();
}

void UpdaterWindow::SetInstaller(std::function<InstallOutcome()> installer) {
    installer_ = std::move(installer);
}

void UpdaterWindow::Install() {
    if (exiting_) {
        return;
    }
    if (!installer_) {
        Log("no installer step: nothing is installed");
    } else if (installer_() == InstallOutcome::kStarted) {
        Log("the installer is started");
    } else {
        Log("nothing is installed");
    }
    Exit();
}

void UpdaterWindow::AskInstall() {
    // Only the question of a running client matters: its shared lock, tested without waiting.
    if (!procKit::IsLockHeld(kClientName)) {
        Log("the installer is ready but no client runs: the upgrader ends");
        Exit();
        return;
    }
    AskDialog::Actions actions;
    actions.Yes = [this] { Install(); };
    actions.No = [this] { Exit(); };
    actions.Close = [this] { CloseRequest(); };
    ask_ = std::make_unique<AskDialog>(args_.Title, std::move(actions));
    ShowCentred(*ask_);
    Log("the installer is ready: asking whether to install");
}

void UpdaterWindow::ShowList() {
    std::vector<std::string> entries;
    {
        std::lock_guard<std::mutex> lock(state_.ChoiceMutex);
        entries = state_.Entries;
    }
    ChoiceDialog::Actions actions;
    actions.StartDownload = [this] { StartLocalDownload(); };
    actions.OpenLink = [this](int entry) { OpenEntryLink(entry); };
    actions.Install = [this] { Install(); };
    actions.Quit = [this] { Exit(); };
    choice_ =
        std::make_unique<ChoiceDialog>(args_.Title, std::move(entries), state_, std::move(actions));
    ShowCentred(*choice_);
    RefreshTip();
    Log("%d download places offered", static_cast<int>(state_.EntryCount));
}

void UpdaterWindow::SetLocalDownload(std::function<bool()> download) {
    local_download_ = std::move(download);
}

void UpdaterWindow::StartLocalDownload() {
    if (state_.ChoiceStarted.exchange(true)) {
        return;
    }
    if (!local_download_) {
        Log("no download step: the upgrader ends");
        Exit();
        return;
    }
    downloading_ = true;
    download_thread_ = std::thread([this, download = local_download_] {
        if (!download()) {
            // As the worker's MSG_UPD_FAIL, without waiting for the window thread.
            QMetaObject::invokeMethod(
                this, [this] { Fail(); }, Qt::QueuedConnection);
        }
        downloading_ = false;
    });
}

void UpdaterWindow::OpenEntryLink(int entry) {
    std::string link;
    {
        std::lock_guard<std::mutex> lock(state_.ChoiceMutex);
        if (entry < 1 || static_cast<size_t>(entry) > state_.Links.size()) {
            return;
        }
        link = state_.Links[static_cast<size_t>(entry) - 1];
    }
    if (!OpenLink(link)) {
        Log("download place %d not opened", entry);
        ShowPrompt(kLinkRefused, args_.Title);
    }
}

void UpdaterWindow::ScriptReady() {
    const int told = AnnounceScriptUpdated();
    Log("script-updated sent to %d client(s)", told);
}

void UpdaterWindow::CloseRequest() {
    // The choice dialog ends the program at once; otherwise only a complete installer does.
    if (choice_) {
        Exit();
        return;
    }
    if (!state_.Finished) {
        Log("close request ignored: the installer is not finished");
        return;
    }
    Fail();
}

void UpdaterWindow::Exit() {
    if (exiting_) {
        return;
    }
    exiting_ = true;
    tip_timer_.stop();
    if (ask_) {
        ask_->hide();
    }
    if (choice_) {
        choice_->hide();
    }
    if (tray_) {
        tray_->hide();
    }
    if (interrupt_) {
        interrupt_();
    }
    QCoreApplication::exit(0);
}

void WindowBridge::Call(void (UpdaterWindow::*handler)()) {
    UpdaterWindow* window = &window_;
    QMetaObject::invokeMethod(
        window, [window, handler] { (window->*handler)(); }, Qt::BlockingQueuedConnection);
}

void WindowBridge::Fail() {
    Call(&UpdaterWindow::Fail);
}

void WindowBridge::AskInstall() {
    Call(&UpdaterWindow::AskInstall);
}

void WindowBridge::ShowList() {
    Call(&UpdaterWindow::ShowList);
}

void WindowBridge::ScriptReady() {
    Call(&UpdaterWindow::ScriptReady);
}

}  // namespace upgrader
