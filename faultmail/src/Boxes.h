// The program's message boxes. Every box goes through one hook, which tests replace to capture
// the texts; the default shows a modal QMessageBox.
#pragma once

#include <functional>
#include <string>

namespace faultmail {

enum class BoxIcon { kInformation, kError };

using BoxHook = std::function<void(const std::string& text, BoxIcon icon)>;

// Replaces the hook; an empty hook restores the message box. Returns the previous hook.
BoxHook SetBoxHook(BoxHook hook);

void ShowBox(const std::string& text, BoxIcon icon);

}  // namespace faultmail
