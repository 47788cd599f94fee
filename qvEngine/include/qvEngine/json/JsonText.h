// JSON documents to and from text.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace qvEngine::JsonText {

// Deepest nesting of arrays and objects that Parse accepts; server documents stay far below it,
// and the bound keeps recursion (reading, walking, destroying) shallow for hostile input.
constexpr int kMaxDepth = 64;

// Parses one whole document: text after the value (other than white space), comments, a nesting
// deeper than kMaxDepth or any syntax error fail. On failure returns false, leaves *out as it was
// and, when error is given, describes the fault. Never throws.
//
// An integer too large for 64 bits is out of range for every reader: it is kept as null, so that
// it cannot pass for a real.
bool Parse(std::string_view text, Json::Value* out, std::string* error = nullptr);

enum class EWrite {
    kOk,
    kTooDeep,  // arrays and objects nested deeper than kMaxDepth: no text that Parse takes
};

// Compact text: no white space, object members in ascending byte order, non-ASCII text written
// as is (not as \u escapes), reals with enough digits to read back the same double. A real that
// JSON cannot hold (an infinity, NaN) is written null, so that a reader takes its default for it.
// Whatever Write produces, Parse takes. On kTooDeep *out is left as it was.
EWrite Write(const Json::Value& value, std::string* out);

// The same for documents whose shape the caller builds itself (a request, a heartbeat): those are
// never nested anywhere near kMaxDepth. A document deeper than that has no text Parse takes and is
// written as null; files and requests use the form above and refuse it instead.
std::string Write(const Json::Value& value);

// Pieces of a document that the caller writes by hand (a request written straight from its
// record): each appends to *out exactly the text Write gives for the same value inside a document.
//
// The value; on kTooDeep nothing is appended.
EWrite Append(const Json::Value& value, std::string* out);
// A string, quoted and escaped.
void AppendString(std::string_view text, std::string* out);
// An integer.
void AppendInteger(int64_t number, std::string* out);
void AppendInteger(uint64_t number, std::string* out);

}  // namespace qvEngine::JsonText
