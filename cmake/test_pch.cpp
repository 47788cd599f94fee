// The executable that owns the precompiled headers the test executables reuse; it runs no test.
