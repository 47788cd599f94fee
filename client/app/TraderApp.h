// The client program's application object: the start-up of the whole system in its fixed order
// (InitInstance), the quit on 1758, and the exit path (ExitInstance) with the restart and the
// notice to a running upgrader.
//
// The log-in and the settlement confirmation are reached through one seam (SLoginSeam), so that the
// dialogs plug in there and tests run a headless log-in.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "NamedObjects.h"
#include "hostLib/Cef3ClientApp.h"
#include "qvEngine/MessageMgr.h"
#include "qvEngine/RefObj.h"

namespace client {

struct SLoginSeam {
    // 1 when the log-in ended with OK.
    std::function<int()> Login;
    // Asked only when the settlement list asks for confirmation: 1 when confirmed.
    std::function<int()> Settlement;
};

class CTraderApp : public qvEngine::MsgObserver {
public:
    static CTraderApp& Instance();

    CTraderApp();
    ~CTraderApp() override;

    void SetLoginSeam(SLoginSeam seam) { seam_ = std::move(seam); }
    const SLoginSeam& LoginSeam() const { return seam_; }
    // Replaces the log-in step only (the program's dialog).
    void SetLoginStep(std::function<int()> login) { seam_.Login = std::move(login); }
    // The program to start when a restart is asked for (the program's own path by default).
    void SetRestartPath(std::string path) { restart_path_ = std::move(path); }

    // The main window when the message loop is to run, null to end the program.
    void* InitInstance();
    // The exit code.
    int ExitInstance();
    int OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;

    // 1 when the log-in and (if asked for) the settlement confirmation ended with OK.
    int RunLoginAndSettlement();

    // Top windows before the UI's: a dialog pushes its close action ("close" from the upgrader
    // reaches the newest) and pops it when it ends.
    void PushTopWindow(std::function<void()> close);
    void PopTopWindow();

    // SIGTERM or SIGINT: the same quit as closing the main window (the newest top window is
    // closed). Before any window exists the quit waits for the first top window.
    void CloseOnSignal(int count);

    // The quit was asked for (1758 arrived); the program's loop ends with this code.
    bool QuitRequested() const { return quit_requested_; }
    void SetQuitHandler(std::function<void(int)> quit) { quit_handler_ = std::move(quit); }

private:
    void OnLocalMessage(const std::string& message);
    void CloseTopWindow();
    void Restart() const;
    static void CloseUpgraderTarget();

    SLoginSeam seam_;
    std::string restart_path_;
    qvEngine::RefPtr<hostLib::Cef3ClientApp> browser_;
    CNamedLock instance_lock_;
    CLocalListener listener_;
    std::vector<std::function<void()>> top_windows_;
    std::function<void(int)> quit_handler_;
    bool module_started_ = false;
    bool quit_requested_ = false;
    bool close_pending_ = false;
    int exit_code_ = 0;
};

}  // namespace client
