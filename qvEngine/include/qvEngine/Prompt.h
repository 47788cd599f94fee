// The one way a library shows a message box. Programs with a window install a hook that shows it;
// the default writes the text to stderr and to the event log and never blocks. Tests install a hook
// that captures the texts.
#pragma once

#include <functional>
#include <string>

namespace qvEngine {

using PromptHook = std::function<void(const std::string& text, const std::string& caption)>;

// Replaces the hook; an empty hook restores the default. Returns the previous hook.
PromptHook SetPromptHook(PromptHook hook);

// Shows text under caption through the current hook.
void ShowPrompt(const std::string& text, const std::string& caption);

}  // namespace qvEngine
