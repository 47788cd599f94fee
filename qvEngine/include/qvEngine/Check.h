// Checkable rules.
//
// QV_DCHECK(condition) states an invariant. It is compiled in where QV_DCHECK_ON is defined (the
// sanitizer build defines it for the whole tree): a false condition prints the place and aborts.
// Elsewhere the condition is not evaluated.
//
// A method that must run on the event loop's thread calls ReportWrongThread when it is not: the
// call is logged and ignored in a release, and aborts in test and sanitizer builds (the test runner
// sets QV_FATAL_WRONG_THREAD=1, the sanitizer build is fatal always) so that no test passes with a
// call from a foreign thread.
#pragma once

namespace qvEngine {

[[noreturn]] void DcheckFailed(const char* condition, const char* file, int line);

// Logs "<operation> called off the loop's thread; ignored"; aborts when wrong-thread calls are
// fatal.
void ReportWrongThread(const char* operation);

// Whether ReportWrongThread aborts (set by the build or by QV_FATAL_WRONG_THREAD=1 at start).
bool WrongThreadIsFatal();
// Tests of the release behaviour turn the abort off for their scope, and back on.
void SetWrongThreadFatalForTesting(bool fatal);

}  // namespace qvEngine

#if defined(QV_DCHECK_ON)
#define QV_DCHECK(condition) \
    ((condition) ? static_cast<void>(0) : ::qvEngine::DcheckFailed(#condition, __FILE__, __LINE__))
#else
#define QV_DCHECK(condition) static_cast<void>(sizeof(static_cast<bool>(condition)))
#endif
