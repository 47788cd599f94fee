// The upgrader's start at a log-in: the program folder's "upgrader", started without a shell with
// one argument "-<program version>-32-<title>-<user>-<update server>-<update port>-<script
// version>".
//
// The upgrader splits its argument at '-', and user names and host names may hold one: inside a
// field '%' becomes "%25" and '-' becomes "%2D"; a field without them is unchanged.
#pragma once

#include <string>

namespace clientLogin {

inline constexpr const char kDefaultProgramVersion[] = "1.0.0.0";
inline constexpr const char kUpgraderTitle[] = "岫澜期货交易系统";

struct SUpgraderFields {
    std::string ProgramVersion = kDefaultProgramVersion;
    std::string UserName;
    std::string UpdateServer;
    int UpdatePort = 0;
    std::string ScriptVersion;
};

std::string EscapeUpgraderField(const std::string& field);
std::string UpgraderArgument(const SUpgraderFields& fields);

// Starts <folder>/upgrader with the argument (folder ends in '/'); its exit is never awaited. The
// process id, or -1 when it could not be started (nothing is shown).
int StartUpgrader(const std::string& folder, const std::string& argument);

}  // namespace clientLogin
