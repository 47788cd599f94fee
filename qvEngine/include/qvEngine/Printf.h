// Lets the compiler check printf-style formats and their arguments at every call.
#pragma once

// formatIndex and firstArg count `this` as argument 1 in member functions.
#define QV_PRINTF(formatIndex, firstArg) __attribute__((format(printf, formatIndex, firstArg)))
