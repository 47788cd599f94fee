// Waiting in end-to-end tests: the main loop runs until a condition holds, never a sleep.
#pragma once

#include <chrono>
#include <functional>

namespace qvsim {

// Runs the main loop until done() holds or timeout passes; returns done()'s last value. A 10 ms
// timer runs meanwhile, so a condition that changes outside the loop (a simulator's record file)
// is seen as well. The default bound is for what must come: generous, since a loaded machine is
// slow and a wait that succeeds ends at once; a wait that checks nothing comes names its own.
bool RunLoopUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = std::chrono::milliseconds(60000));

}  // namespace qvsim
