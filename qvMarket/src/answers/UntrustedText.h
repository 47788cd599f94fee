// Texts the servers send that end up as keys of the node's stores, in file names of the local
// store or in log lines: instrument and variety codes, server addresses.
#pragma once

#include <string>
#include <vector>

namespace market {

inline constexpr size_t kMaxCodeBytes = 64;

// Whether a code from a server may be kept: 1 to 64 bytes of printable ASCII (blank included),
// no '/' or '\', not "." or "..", not beginning with a blank. Codes the exchanges give ("rb2410",
// "IF2409", "SPD m2409&m2501") pass.
bool IsUsableCode(const std::string& code);

// A server text as it may appear in a log line: bytes outside printable ASCII written as \xNN,
// cut after limit bytes of the original with "..." added.
std::string LogText(const std::string& text, size_t limit = kMaxCodeBytes);

// One event-log line for the codes an answer carried that were left out: how many, and the first.
void LogRejectedCodes(const char* answer, const std::vector<std::string>& codes);

}  // namespace market
