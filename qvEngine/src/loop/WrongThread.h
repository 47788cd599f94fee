// The one report of a loop-thread operation called from another thread.
#pragma once

namespace qvEngine {

// Writes "<operation> called off the loop's thread; ignored" to stderr and the event log.
void ReportWrongThread(const char* operation);

}  // namespace qvEngine
