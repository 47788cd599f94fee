#include "upgrader/NamedObjects.h"

#include <dirent.h>

#include <cstring>

#include "procKit/NamedObjects.h"
#include "upgrader/Log.h"

namespace upgrader {

bool IsClientSocketName(const std::string& name) {
    const std::string prefix = std::string(kClientName) + ".";
    const std::string suffix = ".sock";
    if (name.size() <= prefix.size() + suffix.size() ||
        name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return false;
    }
    const std::string pid = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    return pid.size() <= 10 && pid.find_first_not_of("0123456789") == std::string::npos;
}

int AnnounceScriptUpdated() {
    const std::string folder = procKit::RuntimeDir();
    DIR* dir = folder.empty() ? nullptr : opendir(folder.c_str());
    if (dir == nullptr) {
        Log("no runtime folder: no client hears of the new script");
        return 0;
    }
    int told = 0;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!IsClientSocketName(name)) {
            continue;
        }
        if (procKit::SendLocalMessage(folder + "/" + name, kScriptUpdatedMessage) ==
            procKit::LocalResult::kOk) {
            ++told;
        }
    }
    closedir(dir);
    return told;
}

}  // namespace upgrader
