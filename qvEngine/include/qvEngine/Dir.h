// The program's folders. The root is the program's own folder when it holds a "config" folder
// (a portable installation); otherwise $XDG_DATA_HOME (default ~/.local/share) + "/Norbeam/Game".
// Paths use '/' and carry no trailing '/'. Computing them creates no folder.
#pragma once

#include <string>

namespace qvEngine {

class CDir {
public:
    CDir();
    CDir(const CDir&);
    CDir& operator=(const CDir&);
    ~CDir();

    // Makes every CDir constructed afterwards use root as RootDir (ExeDir stays the program's
    // folder); an empty text restores the computed root. For tests and tools: call it before the
    // first log is written, since each log fixes its folder when it is created.
    static void OverrideRoot(const std::string& root);

    std::string RootDir;
    std::string ExeDir;
    std::string ConfigDir;        // RootDir + "/config"
    std::string DataDir;          // RootDir + "/data"
    std::string FormulaDir;       // RootDir + "/formula"
    std::string LogDir;           // RootDir + "/log"
    std::string ScriptDir;        // RootDir + "/script"
    std::string ScriptConfigDir;  // RootDir + "/ScriptConfig"
    std::string SoundDir;         // RootDir + "/sound"

private:
    void SetRoot(const std::string& root);
};

// The root CDir computes for a program in exeDir (OverrideRoot aside).
std::string RootFolderFor(const std::string& exeDir);

// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share
// (the home folder from the user database when HOME is unset); empty when none can be found.
std::string LocalAppDataFolder();

}  // namespace qvEngine
