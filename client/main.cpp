// The client program: Qt's loop carries the engine loop; the application object starts the system,
// the UI module owns the main window, and the exit path takes everything down again.
#include <QApplication>
#include <QSocketNotifier>

#include <memory>

#include "QuitSignals.h"
#include "TraderApp.h"
#include "clientLogin/DlgLogin.h"
#include "clientQt/LoopBridge.h"
#include "clientQt/Prompts.h"
#include "qvEngine/FileVersion.h"

QV_FILE_VERSION(2, 0, 2, 0)

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    clientQt::InstallMessageBoxes();
    clientQt::LoopBridge bridge;
    client::CTraderApp& app = client::CTraderApp::Instance();
    app.SetLoginStep(clientLogin::RunLoginDialog);
    app.SetQuitHandler([](int code) { QApplication::exit(code); });
    // SIGTERM and SIGINT take the same way out as closing the main window.
    client::CQuitSignals quitSignals;
    std::unique_ptr<QSocketNotifier> signalWatch;
    if (quitSignals.Install()) {
        signalWatch = std::make_unique<QSocketNotifier>(quitSignals.Fd(), QSocketNotifier::Read);
        QObject::connect(signalWatch.get(), &QSocketNotifier::activated, [&quitSignals, &app] {
            const int count = quitSignals.Drain();
            if (count > 0) {
                app.CloseOnSignal(count);
            }
        });
    }
    if (app.InitInstance() != nullptr && !app.QuitRequested()) {
        QApplication::exec();
    }
    return app.ExitInstance();
}
