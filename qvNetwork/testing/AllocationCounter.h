// Counts heap allocations of the whole program, for the tests and benchmarks that show a steady
// stream of frames allocates nothing, and follows the bytes held, for those that bound the memory
// a large frame takes. Linking the counter replaces the global allocation functions of that
// program; link it into test and benchmark programs only.
#pragma once

#include <cstddef>

namespace qvNetTest {

// Allocations made through operator new (every form) since the program started.
long AllocationCount();

// Bytes held through operator new now, as the allocator counts them (a block may be a little
// larger than asked for).
size_t LiveBytes();
// The most bytes held at once since the last ResetPeakBytes (or the program's start).
size_t PeakBytes();
// Starts a new peak from what is held now.
void ResetPeakBytes();

}  // namespace qvNetTest
