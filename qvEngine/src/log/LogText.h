// The text part of a log line: at most 1999 bytes in its GBK form (the limit the logs have always
// had), never cut inside a character, and on one line.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

namespace qvEngine {

constexpr size_t kMaxLogTextGbkBytes = 1999;
// Room for any text within the limit (1999 GBK bytes are at most 2999 UTF-8 bytes) with the
// time stamp, the error marker and the line end.
constexpr size_t kLogLineBuffer = 4096;
constexpr size_t kLogTextBuffer = 3072;

// Length in bytes of the longest prefix of the UTF-8 text s whose GBK form fits in limit bytes.
// A character counts 1 byte when ASCII, 4 when outside the BMP, else 2; a byte that starts no
// valid sequence counts as one single-byte character.
size_t Utf8PrefixWithinGbkBytes(const char* s, size_t len, size_t limit);

// Copies text, cut to kMaxLogTextGbkBytes, to out (at least kLogTextBuffer bytes) with CR and LF
// turned into blanks, so that a text (a server's reason, say) can never start a line of its own.
// Returns the bytes written.
size_t CleanLogText(const char* text, size_t len, char* out);
std::string CleanLogText(const char* text, size_t len);

// Expands a printf format into out (at least kLogTextBuffer bytes), then cleans the result as
// CleanLogText does. Returns the bytes written.
size_t FormatLogText(char* out, const char* format, va_list args);

// Writes "HH:MM:SS: " of the log clock now to out (at least 40 bytes); returns the bytes written.
size_t WriteTimeStamp(char* out);

}  // namespace qvEngine
