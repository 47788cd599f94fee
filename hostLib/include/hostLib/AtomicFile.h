// Whole-file reads and crash-safe whole-file writes.
#pragma once

#include <string>

namespace hostLib {

// Writes text to a temporary file beside path, flushes it to disk and renames it over path, so
// that a reader sees either the old or the new file whole, never a half-written one. The file gets
// the given mode (0600 for anything private). Creates missing folders private (0700). false on
// failure; path is then untouched.
bool WriteFileAtomically(const std::string& path, const std::string& text, unsigned mode = 0600);

// Reads the whole file; false when it cannot be read or exceeds maxBytes.
bool ReadWholeFile(const std::string& path, std::string& text, size_t maxBytes = 16 * 1024 * 1024);
// The same from an open descriptor, read to its end (the caller keeps and closes it).
bool ReadWholeDescriptor(int fd, std::string& text, size_t maxBytes);

}  // namespace hostLib
