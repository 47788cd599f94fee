#include "qvEngine/Prompt.h"

#include <cstdio>
#include <mutex>

namespace qvEngine {

namespace {

std::mutex g_hook_mutex;
PromptHook g_hook;

void DefaultPrompt(const std::string& text, const std::string& caption) {
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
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
