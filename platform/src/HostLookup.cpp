#include "platform/HostLookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

#include "platform/SocketError.h"
#include "qvEngine/EventLoop.h"

namespace platform {
namespace {

// Pending look-ups by id. Touched on the main loop's thread only: workers hand their results
// back through the loop, so neither side needs a lock.
struct SPendingLookups {
    HostLookupId NextId = 1;
    std::unordered_map<HostLookupId, HostLookupDone> Callbacks;
};

SPendingLookups& Pending() {
    static SPendingLookups* const pending = new SPendingLookups;  // lives until the process ends
    return *pending;
}

// The test hook; read by the worker threads, so it sits behind a lock.
struct SResolverHook {
    std::mutex Mutex;
    HostResolver Resolver;
};

SResolverHook& Hook() {
    static SResolverHook* const hook = new SResolverHook;  // lives until the process ends
    return *hook;
}

SHostLookupResult Resolve(const std::string& host) {
    SHostLookupResult result;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    errno = 0;
    const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0) {
        result.Error = SocketErrorFromLookup(rc, errno);
        return result;
    }
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET || entry->ai_addr == nullptr) {
            continue;
        }
        const uint32_t address =
            reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr;
        if (std::find(result.Addresses.begin(), result.Addresses.end(), address) ==
            result.Addresses.end()) {
            result.Addresses.push_back(address);
        }
    }
    freeaddrinfo(found);
    if (result.Addresses.empty()) {
        result.Error = WSANO_DATA;
    }
    return result;
}

void Deliver(HostLookupId id, const SHostLookupResult& result) {
    auto it = Pending().Callbacks.find(id);
    if (it == Pending().Callbacks.end()) {
        return;  // cancelled meanwhile
    }
    HostLookupDone done = std::move(it->second);
    Pending().Callbacks.erase(it);
    done(id, result);
}

}  // namespace

HostLookupId StartHostLookup(const std::string& host, HostLookupDone done) {
    qvEngine::EventLoop& loop = qvEngine::MainLoop();
    if (!done || !loop.IsLoopThread()) {
        return 0;
    }
    const HostLookupId id = Pending().NextId++;
    Pending().Callbacks.emplace(id, std::move(done));
    try {
        // One short-lived thread per look-up: look-ups are rare (a connect by name), and a slow
        // name server then delays only its own caller.
        HostResolver resolver;
        {
            std::lock_guard<std::mutex> lock(Hook().Mutex);
            resolver = Hook().Resolver;
        }
        std::thread([id, host, &loop, resolver = std::move(resolver)] {
            SHostLookupResult result = resolver ? resolver(host) : Resolve(host);
            loop.PostTask([id, result = std::move(result)] { Deliver(id, result); });
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the failure still arrives the asynchronous way.
        SHostLookupResult failed;
        failed.Error = WSAENOBUFS;
        loop.PostTask([id, failed] { Deliver(id, failed); });
    }
    return id;
}

HostResolver SetHostResolverForTesting(HostResolver resolver) {
    std::lock_guard<std::mutex> lock(Hook().Mutex);
    HostResolver previous = std::move(Hook().Resolver);
    Hook().Resolver = std::move(resolver);
    return previous;
}

bool CancelHostLookup(HostLookupId id) {
    if (!qvEngine::MainLoop().IsLoopThread()) {
        return false;
    }
    return Pending().Callbacks.erase(id) > 0;
}

int ResolveHostNow(const std::string& host, uint32_t* address) {
    SHostLookupResult result = Resolve(host);
    if (result.Error == 0 && address != nullptr) {
        *address = result.Addresses.front();
    }
    return result.Error;
}

bool ParseDottedIPv4(const std::string& text, uint32_t* address) {
    in_addr parsed{};
    if (text.find('\0') != std::string::npos || inet_pton(AF_INET, text.c_str(), &parsed) != 1) {
        return false;
    }
    if (address != nullptr) {
        *address = parsed.s_addr;
    }
    return true;
}

}  // namespace platform
