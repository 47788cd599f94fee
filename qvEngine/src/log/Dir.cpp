#include "qvEngine/Dir.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "qvEngine/ProgramFolder.h"

namespace qvEngine {

namespace {

std::mutex g_override_mutex;
std::string g_root_override;

std::string RootOverride() {
    std::lock_guard<std::mutex> lock(g_override_mutex);
    return g_root_override;
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') {
        return home;
    }
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd pw;
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return {};
}

}  // namespace

std::string LocalAppDataFolder() {
    // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        return xdg;
    }
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : (home == "/" ? "" : home) + "/.local/share";
}

std::string RootFolderFor(const std::string& exeDir) {
    if (IsFolder(exeDir + "/config")) {
        return exeDir;
    }
    // Without a user data folder everything stays beside the program.
    const std::string data = LocalAppDataFolder();
    return data.empty() ? exeDir : data + "/Norbeam/Game";
}

CDir::CDir() {
    ExeDir = ProgramFolder();
    const std::string root = RootOverride();
    SetRoot(root.empty() ? RootFolderFor(ExeDir) : root);
}

CDir::CDir(const CDir&) = default;
CDir& CDir::operator=(const CDir&) = default;
CDir::~CDir() = default;

void CDir::OverrideRoot(const std::string& root) {
    std::lock_guard<std::mutex> lock(g_override_mutex);
    g_root_override = root;
}

void CDir::SetRoot(const std::string& root) {
    RootDir = root;
    ConfigDir = root + "/config";
    DataDir = root + "/data";
    FormulaDir = root + "/formula";
    LogDir = root + "/log";
    ScriptDir = root + "/script";
    ScriptConfigDir = root + "/ScriptConfig";
    SoundDir = root + "/sound";
}

}  // namespace qvEngine
