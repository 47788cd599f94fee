#include "clientLogin/Upgrader.h"

#include <spawn.h>

#include "qvEngine/Log.h"

extern char** environ;

namespace clientLogin {

std::string EscapeUpgraderField(const std::string& field) {
    std::string escaped;
    escaped.reserve(field.size());
    for (const char c : field) {
        if (c == '%') {
            escaped += "%25";
        } else if (c == '-') {
            escaped += "%2D";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string UpgraderArgument(const SUpgraderFields& fields) {
    return "-" + EscapeUpgraderField(fields.ProgramVersion) + "-32-" +
           EscapeUpgraderField(kUpgraderTitle) + "-" + EscapeUpgraderField(fields.UserName) + "-" +
           EscapeUpgraderField(fields.UpdateServer) + "-" + std::to_string(fields.UpdatePort) +
           "-" + EscapeUpgraderField(fields.ScriptVersion);
}

int StartUpgrader(const std::string& folder, const std::string& argument) {
    const std::string program = folder + "upgrader";
    char* const arguments[] = {const_cast<char*>(program.c_str()),
                               const_cast<char*>(argument.c_str()), nullptr};
    pid_t child = -1;
    const int failed = posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, environ);
    qvEngine::CLog::instance()->Report("[Client ] [启动升级程序: %s]",
                                       failed == 0 ? "成功" : "失败");
    return failed == 0 ? static_cast<int>(child) : -1;
}

}  // namespace clientLogin
