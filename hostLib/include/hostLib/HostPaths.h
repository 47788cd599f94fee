// Where hostLib keeps its files: the config folder under the program root.
//
// The root is the running program's folder when it holds a "config" folder, otherwise
// $XDG_DATA_HOME/Norbeam/Game (~/.local/share/Norbeam/Game without XDG_DATA_HOME). A deployment
// or a test may name the root outright.
#pragma once

#include <string>

namespace hostLib {

// Replaces the computed root; an empty text restores it.
void SetRootFolder(const std::string& root);
std::string RootFolder();
// RootFolder() + "/config".
std::string ConfigFolder();

}  // namespace hostLib
