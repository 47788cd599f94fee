#include "clientLogin/ScriptVersion.h"

#include <lua5.1/lua.hpp>

#include <cstdlib>

#include "qvEngine/Dir.h"

namespace clientLogin {
namespace {

struct SBudget {
    size_t used = 0;
    size_t cap = 0;
};

void* CappedAlloc(void* context, void* block, size_t oldSize, size_t newSize) {
    auto* budget = static_cast<SBudget*>(context);
    if (newSize == 0) {
        std::free(block);
        budget->used -= oldSize;
        return nullptr;
    }
    if (newSize > oldSize && budget->used + (newSize - oldSize) > budget->cap) {
        return nullptr;  // Lua raises a memory error
    }
    void* grown = std::realloc(block, newSize);
    if (grown != nullptr) {
        budget->used = budget->used - oldSize + newSize;
    }
    return grown;
}

// Called every kHookStride instructions; raises an error once the budget is spent.
constexpr int kHookStride = 1000;
long g_steps_left = 0;  // main thread only: the log-in dialog reads the version there

void StepHook(lua_State* state, lua_Debug*) {
    g_steps_left -= kHookStride;
    if (g_steps_left <= 0) {
        luaL_error(state, "step limit reached");
    }
}

int OpenLibraries(lua_State* state) {
    // The base library brings its coroutine functions along; nothing else is opened.
    lua_pushcfunction(state, luaopen_base);
    lua_call(state, 0, 0);
    lua_pushcfunction(state, luaopen_string);
    lua_call(state, 0, 0);
    return 0;
}

}  // namespace

std::string ReadScriptVersion(const std::string& path, const SScriptLimits& limits) {
    SBudget budget{0, limits.MemoryBytes};
    lua_State* state = lua_newstate(CappedAlloc, &budget);
    if (state == nullptr) {
        return kDefaultScriptVersion;
    }
    std::string version = kDefaultScriptVersion;
    g_steps_left = limits.Steps;
    lua_sethook(state, StepHook, LUA_MASKCOUNT, kHookStride);
    if (lua_cpcall(state, OpenLibraries, nullptr) == 0 && luaL_loadfile(state, path.c_str()) == 0 &&
        lua_pcall(state, 0, 0, 0) == 0) {
        lua_getglobal(state, "version");
        const int type = lua_type(state, -1);
        if (type == LUA_TSTRING || type == LUA_TNUMBER) {
            // A number is converted on a copy, so the global itself stays a number.
            lua_pushvalue(state, -1);
            size_t length = 0;
            const char* text = lua_tolstring(state, -1, &length);
            if (text != nullptr) {
                version.assign(text, length);
            }
        }
    }
    lua_close(state);
    return version;
}

std::string ScriptVersionPath() {
    return qvEngine::CDir().ScriptDir + "/LuaScript.lua";
}

}  // namespace clientLogin
