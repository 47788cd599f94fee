// The trading script's version for the upgrader's command line: the global `version` that the
// script "LuaScript.lua" sets when it runs as a whole in a Lua 5.1 state with only the base and
// string libraries.
//
// The script runs under a step limit and a memory cap: one that loops or grows keeps the default
// instead of holding up the log-in.
#pragma once

#include <cstddef>
#include <string>

namespace clientLogin {

inline constexpr const char kDefaultScriptVersion[] = "0.0.0.0001";

struct SScriptLimits {
    long Steps = 10'000'000;         // virtual-machine instructions
    size_t MemoryBytes = 16u << 20;  // bytes held by the state at any time
};

// The version of the script at path: a string unchanged, a number in Lua's text form; the default
// when the file is missing, does not load or run within the limits, or sets no string or number.
std::string ReadScriptVersion(const std::string& path, const SScriptLimits& limits = {});

// The script file of the script folder: <ScriptDir>/LuaScript.lua.
std::string ScriptVersionPath();

}  // namespace clientLogin
