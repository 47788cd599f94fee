// Where hostLib's log lines go. By default each line goes to the core library's event log; tests
// and tools may catch them instead. Lines never carry request or answer contents, which may hold
// passwords or session keys.
#pragma once

#include <functional>
#include <string>

namespace hostLib {

using LogSink = std::function<void(bool error, const std::string& text)>;

// Replaces the sink; an empty one restores the default. Returns the previous sink.
LogSink SetLogSink(LogSink sink);

void LogReport(const std::string& text);
void LogError(const std::string& text);
// A line that a peer can make hostLib write at will (a dropped payload): a flood of one kind is
// held back to a few lines a second, with one line counting what was held back
// (qvEngine/RepeatLimit.h). kind is a fixed text. A sink gets every line.
void LogErrorRepeated(const std::string& kind, const std::string& text);

}  // namespace hostLib
