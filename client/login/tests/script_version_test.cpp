// The trading script's version: what the script sets, and the default for every way a script can
// fail, loop or grow.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "clientLogin/ScriptVersion.h"
#include "qvEngine/Dir.h"

namespace {

TEST(ScriptVersion, TakesAStringOrANumberAndKeepsTheDefaultOtherwise) {
    struct SCase {
        const char* script;
        const char* version;
    } cases[] = {
        {"version = '1.2.3.4'", "1.2.3.4"},
        {"version = 2.5", "2.5"},
        {"version = 3", "3"},
        {"version = string.format('%d.%d', 4, 5)", "4.5"},
        {"version = {1, 2}", clientLogin::kDefaultScriptVersion},
        {"version = '1.0'\nlocal x = (", clientLogin::kDefaultScriptVersion},  // syntax error
        {"version = '1.0'\nerror('boom')", clientLogin::kDefaultScriptVersion},
        {"version = '1.0'\nwhile true do end", clientLogin::kDefaultScriptVersion},
        {"version = '1.0'\nlocal t = {} for i = 1, 1e9 do t[i] = i end",
         clientLogin::kDefaultScriptVersion},
        {"version = '1.0'\nlocal s = 'x' while true do s = s .. s end",
         clientLogin::kDefaultScriptVersion},
        {"version = '1.0'\nlocal s = string.rep('x', 1e9)", clientLogin::kDefaultScriptVersion},
        {"version = io and 'io' or os and 'os' or 'only base'", "only base"},
        {"version = coroutine and 'co' or 'none'", "co"},
    };
    const std::string folder = qvEngine::CDir().RootDir + "/script-version";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/LuaScript.lua";
    for (const auto& c : cases) {
        std::ofstream(path) << c.script;
        EXPECT_EQ(clientLogin::ReadScriptVersion(path), c.version) << c.script;
    }
    std::filesystem::remove(path);
    EXPECT_EQ(clientLogin::ReadScriptVersion(path), clientLogin::kDefaultScriptVersion);
}

}  // namespace
