// Counts heap allocations of the whole program, for the tests and benchmarks that show a steady
// stream of frames allocates nothing. Linking the counter replaces the global allocation
// functions of that program; link it into test and benchmark programs only.
#pragma once

namespace qvNetTest {

// Allocations made through operator new (every form) since the program started.
long AllocationCount();

}  // namespace qvNetTest
