// faultmail: mails a problem report to the support mailbox. Without arguments (or with one) it
// reports the client's logs, crash files and the screen; with a script's base name and a trading
// model's name it mails the text that trading script left.
#include <unistd.h>

#include <QApplication>

#include "FaultmailDlg.h"
#include "qvEngine/Dir.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    faultmail::DialogSetup setup;
    const qvEngine::CDir dir;
    setup.DataFolder = dir.RootDir;
    setup.CaptureProgram = dir.ExeDir + "/ScreenCapture";
    setup.Pid = static_cast<unsigned>(getpid());
    if (argc > 2) {
        setup.ScriptName = argv[1];
        setup.ModelName = argv[2];
    }
    faultmail::CfaultmailDlg dialog(setup);
    dialog.show();
    return dialog.exec() == QDialog::Accepted ? 0 : 1;
}
