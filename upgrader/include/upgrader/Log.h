// The upgrader's log: one line per event on stderr (the client's, which started it), never a
// secret or a key.
#pragma once

namespace upgrader {

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace upgrader
