#include "ProgramEntry.h"

#include <QApplication>
#include <QSocketNotifier>
#include <memory>

#include "QuitSignals.h"

#include "TraderApp.h"
#include "clientQt/LoopBridge.h"
#include "clientQt/Prompts.h"
#include "crashKit/CrashKit.h"
#include "qvEngine/Dir.h"
#include "qvEngine/ProgramFolder.h"
#include "qvEngine/qvCore.h"

namespace client {

int ProgramEntry(int argc, char** argv, const std::function<void(CTraderApp&)>& prepare) {
    crashKit::SCrashSettings settings;
    settings.RootFolder = qvEngine::CDir().RootDir;
    settings.CaptureProgram = qvEngine::ProgramFolder() + "/ScreenCapture";
    crashKit::Install(settings);
    qvCore::SetModuleLoadedHook(crashKit::NoteLoadedObjects);

    QApplication application(argc, argv);
    clientQt::InstallMessageBoxes();
    clientQt::LoopBridge bridge;
    CTraderApp& app = CTraderApp::Instance();
    if (prepare) {
        prepare(app);
    }
    app.SetQuitHandler([](int code) { QApplication::exit(code); });
    // SIGTERM and SIGINT take the same way out as closing the main window.
    CQuitSignals quitSignals;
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

}  // namespace client
