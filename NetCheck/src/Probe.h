// The TCP probe of one target: a non-blocking connect, then a wait of up to six seconds for the
// socket to become writable with no pending error.
#pragma once

#include <string>

namespace netcheck {

class StopSignal;

enum class EProbe { kReachable, kUnreachable, kStopped };

inline constexpr int kProbeWaitMs = 6000;

// address is a dotted IPv4 address or a host name (resolved for IPv4; a name that does not
// resolve is unreachable). The wait ends early when stop is set.
EProbe ProbeTcp(const std::string& address,
                int port,
                const StopSignal& stop,
                int waitMs = kProbeWaitMs);

}  // namespace netcheck
