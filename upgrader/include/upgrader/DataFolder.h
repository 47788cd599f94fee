// The upgrader's data folder, chosen as the client chooses its root: the program's own folder when
// it holds a "config" entry (a portable installation); otherwise $XDG_DATA_HOME (default
// ~/.local/share) + "/Norbeam/Game", made with mode 0700 where missing; the program's folder when
// no user data folder can be found.
#pragma once

#include <string>

namespace upgrader {

// The folder of the running program (from /proc/self/exe), without a trailing '/'.
std::string ProgramFolder();

std::string ChooseDataFolder(const std::string& programFolder);

// Makes path and every missing folder above it with mode 0700; true when path is a folder then.
bool MakePrivateFolders(const std::string& path);

}  // namespace upgrader
