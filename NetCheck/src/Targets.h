// The servers NetCheck probes, read from the network-check board. A target line is
// name + "--" + address + ":" + port; the name is the text before the first "--", the address
// the text before the first ":" after it, the port the decimal number after that. A line whose
// address or port breaks the target rule below is skipped like a line without "--"; the last line
// of a name wins.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace netcheck {

struct STarget {
    std::string Address;  // a dotted IPv4 address or a host name
    int Port = 0;         // 1..65535
};

// Ordered by the name's bytes, as the probes run.
using TargetMap = std::map<std::string, STarget>;

// The target rule: a dotted IPv4 address (four decimal numbers 0..255 without leading zeros), or a
// host name of letters, digits, '-' and '.', not beginning with '-', at most 253 bytes; a name of
// digits and dots only must be such an address. The address reaches a socket
// call and traceroute's argument list, never a shell.
bool IsTargetAddress(std::string_view address);

// The port text: 1 to 5 decimal digits for a number 1..65535; 0 when it is not one.
int ParsePort(std::string_view text);

// The targets of a board's text. Lines end at LF; a CR before the LF is dropped.
TargetMap ParseTargets(std::string_view text);

// The targets of the board file at path; empty when it cannot be read. Reads at most the first
// MiB: the board is a few lines, and a huge file must not cost unbounded memory.
TargetMap LoadTargets(const std::string& path);

}  // namespace netcheck
