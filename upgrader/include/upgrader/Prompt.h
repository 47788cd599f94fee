// The upgrader's message boxes: every box goes through one hook, which the program leaves at its
// default (a modal information box) and tests replace to capture the texts. Window thread only.
#pragma once

#include <functional>
#include <string>

namespace upgrader {

using PromptHook = std::function<void(const std::string& text, const std::string& caption)>;

// Replaces the hook; an empty hook restores the modal box. Returns the previous hook.
PromptHook SetPromptHook(PromptHook hook);

void ShowPrompt(const std::string& text, const std::string& caption);

}  // namespace upgrader
