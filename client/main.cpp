// The client program: the entry installs the crash kit, Qt's loop carries the engine loop, the
// application object starts the system, the UI module owns the main window, and the exit path
// takes everything down again.
#include "ProgramEntry.h"
#include "TraderApp.h"
#include "clientLogin/DlgLogin.h"
#include "qvEngine/FileVersion.h"

QV_FILE_VERSION(2, 0, 2, 0)

int main(int argc, char** argv) {
    return client::ProgramEntry(
        argc, argv, [](client::CTraderApp& app) { app.SetLoginStep(clientLogin::RunLoginDialog); });
}
