// The program's entry: the crash kit first, then the application's start, its loop and its exit.
#pragma once

#include <functional>

namespace client {

class CTraderApp;

// Installs the crash kit (reports into the root folder of the program's CDir, the capture program
// ScreenCapture beside the program), then runs the Qt application: prepare sets the application
// object up (the program gives it its log-in dialog), InitInstance, the loop while a window shows,
// and ExitInstance, whose result is the exit code. A fault anywhere ends the process by its signal
// after the report.
int ProgramEntry(int argc, char** argv, const std::function<void(CTraderApp&)>& prepare);

}  // namespace client
