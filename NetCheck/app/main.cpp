// NetCheck: the network checker. No command line; closing the dialog ends the program.
#include <QApplication>

#include "Board.h"
#include "NetCheckDlg.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    netcheck::CNetCheckDlg dialog(netcheck::ChooseLogPath(netcheck::ProgramFolder()));
    dialog.OnInitDialog();
    return dialog.exec();
}
