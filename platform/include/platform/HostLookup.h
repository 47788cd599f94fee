// Host-name look-ups (IPv4). The asynchronous form resolves on a worker thread and hands the
// result back on the main loop's thread, so the loop never waits for a name server.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

using HostLookupId = uint64_t;  // 0 is never a valid id

struct SHostLookupResult {
    int Error = 0;                    // a Windows socket code (WSAHOST_NOT_FOUND ...), 0 on success
    std::vector<uint32_t> Addresses;  // IPv4 addresses in network order, in the resolver's order
};

using HostLookupDone = std::function<void(HostLookupId, const SHostLookupResult&)>;

// Starts resolving host. done runs later on the main loop's thread, once, unless the look-up is
// cancelled first. Main loop thread only: 0 when called elsewhere or when done is empty.
HostLookupId StartHostLookup(const std::string& host, HostLookupDone done);

// Forgets a look-up: its done callback never runs. False when id is not pending.
bool CancelHostLookup(HostLookupId id);

// Test hook: resolver replaces the system's resolver for the asynchronous look-ups started from
// now on. It runs on the look-up's worker thread and may block there (a test holds a look-up that
// way). An empty resolver restores the system's. Returns the previous hook (empty: none was set).
using HostResolver = std::function<SHostLookupResult(const std::string& host)>;
HostResolver SetHostResolverForTesting(HostResolver resolver);

// Resolves host on the calling thread (it blocks while a name server answers). Returns 0 and the
// first IPv4 address in network order, or the error code.
int ResolveHostNow(const std::string& host, uint32_t* address);

// True when text is a dotted IPv4 address ("a.b.c.d"); its value in network order goes to address.
bool ParseDottedIPv4(const std::string& text, uint32_t* address);

}  // namespace platform
