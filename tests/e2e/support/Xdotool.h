// xdotool, started without a shell, for the suites that drive programs on an X display (Xvfb).
#pragma once

#include <string>
#include <vector>

namespace qvsim {

// Runs "xdotool words..." to its end; what it printed (empty when it could not start).
std::string Xdotool(const std::vector<std::string>& words);

// The first line of text (a window id of a search), without the line end.
std::string FirstLine(const std::string& text);

}  // namespace qvsim
