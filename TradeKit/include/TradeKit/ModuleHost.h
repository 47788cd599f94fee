// The trading library's frame: starting the whole trading system (InitModule), closing its links
// before the user interface goes (PrepareQuit), stopping it (ExitModule), and a few small services.
// Every call runs on the main thread of the client program.
#pragma once

#include <string>

#include "qvEngine/Export.h"

namespace tradeKit {

// The UI module the client program loaded, as it was listed in the local store. The library keeps
// the four texts and reads nothing in them.
struct UISetting {
    std::string Key;
    std::string Name;
    std::string Path;
    std::string Extra;
};

// Creates the module registry, loads the nine plug-in modules from the program's folder (those not
// present have no node), starts the nodes, clears old logs, writes the start lines of the logs,
// sets the log-in state to idle and registers the library's observers. Returns 1.
QV_EXPORT int InitModule();
// Closes the real-time market, market, trade and authentication links. Returns 0.
QV_EXPORT int PrepareQuit();
// Stops the library's timers and observers, stops the nodes, unloads the modules in the reverse of
// the load order and deletes the registry. Returns 1 (0 when InitModule never ran).
QV_EXPORT int ExitModule();

// The running program's folder, ending in '/'; worked out once.
QV_EXPORT const std::string& GetAppPath();
// The running program's version "a.b.c.d" as the client-base node reads it; empty while it
// cannot be read.
QV_EXPORT const std::string& GetAppVersion();
// Writes the text as one event-log line (a null text writes nothing but an error line).
QV_EXPORT void Log(const char* text);
QV_EXPORT const UISetting& GetUISetting();
QV_EXPORT void SetUISetting(const UISetting& setting);
// Reconnection is always on: the flag changes nothing.
QV_EXPORT void SetAutoReconnect(int enabled);

}  // namespace tradeKit
