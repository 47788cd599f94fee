#include "hostLib/HostPaths.h"

#include <sys/stat.h>

#include <cstdlib>

#include "qvEngine/ProgramFolder.h"

namespace hostLib {

namespace {

std::string& RootOverride() {
    static std::string root;
    return root;
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void SetRootFolder(const std::string& root) {
    RootOverride() = root;
}

std::string RootFolder() {
    if (!RootOverride().empty()) {
        return RootOverride();
    }
    const std::string program = qvEngine::ProgramFolder();
    if (IsFolder(program + "/config")) {
        return program;
    }
    std::string data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        data = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        data = std::string(home) + "/.local/share";
    } else {
        data = ".";
    }
    return data + "/Norbeam/Game";
}

std::string ConfigFolder() {
    return RootFolder() + "/config";
}

}  // namespace hostLib
