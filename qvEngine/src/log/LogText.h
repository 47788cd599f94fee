// The text part of a log line: at most 1999 bytes in its GBK form (the limit the logs have always
// had), never cut inside a character, and on one line.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

namespace qvEngine {

constexpr size_t kMaxLogTextGbkBytes = 1999;

// Length in bytes of the longest prefix of the UTF-8 text s whose GBK form fits in limit bytes.
// A character counts 1 byte when ASCII, 4 when outside the BMP, else 2; a byte that starts no
// valid sequence counts as one single-byte character.
size_t Utf8PrefixWithinGbkBytes(const char* s, size_t len, size_t limit);

// The text cut to kMaxLogTextGbkBytes, with CR and LF turned into blanks so that a text (a server's
// reason, say) can never start a line of its own.
std::string CleanLogText(const char* text, size_t len);

// Expands a printf format, then cleans the result as CleanLogText does.
std::string FormatLogText(const char* format, va_list args);

}  // namespace qvEngine
