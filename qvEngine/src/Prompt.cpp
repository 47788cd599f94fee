#include "qvEngine/Prompt.h"

#include <cstdio>
#include <mutex>

#include "qvEngine/Log.h"

namespace qvEngine {

namespace {

std::mutex g_hook_mutex;
PromptHook g_hook;

// Never waits for anyone. The event log gets the text only once it exists: a prompt shown before
// the logs are set up (a module that failed to load) must not create log files on its own.
void DefaultPrompt(const std::string& text, const std::string& caption) {
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    if (CLog* log = CLog::instanceIfCreated()) {
        log->Error("[" + caption + "] " + text);
    }
}

}  // namespace

PromptHook SetPromptHook(PromptHook hook) {
    std::lock_guard<std::mutex> lock(g_hook_mutex);
    PromptHook previous = std::move(g_hook);
    g_hook = std::move(hook);
    return previous;
}

void ShowPrompt(const std::string& text, const std::string& caption) {
    PromptHook hook;
    {
        std::lock_guard<std::mutex> lock(g_hook_mutex);
        hook = g_hook;
    }
    if (hook) {
        hook(text, caption);
    } else {
        DefaultPrompt(text, caption);
    }
}

}  // namespace qvEngine
