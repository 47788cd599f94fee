// Feeds arbitrary board files to the network checker's LoadTargets (through a memory file): it
// never crashes, and every target it returns keeps the target rule, checked here on its own: a
// name without "--" or a line end, an address of letters, digits, '-' and '.' (not beginning with
// '-', at most 253 bytes) that, when made of digits and dots only, is a dotted IPv4 address
// inet_pton takes, a port from 1 to 65535, and the whole "name--address:" on one input line.
#include <arpa/inet.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Targets.h"

namespace {

void Fail(const char* what, const std::string& name, const std::string& address) {
    std::fprintf(stderr, "%s: name [%s] address [%s]\n", what, name.c_str(), address.c_str());
    std::abort();
}

bool AddressKeepsTheRule(const std::string& address) {
    if (address.empty() || address.size() > 253 || address[0] == '-') {
        return false;
    }
    bool numeric = true;
    for (const char c : address) {
        const bool digit = c >= '0' && c <= '9';
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!digit && !letter && c != '-' && c != '.') {
            return false;
        }
        numeric = numeric && (digit || c == '.');
    }
    in_addr parsed;
    return !numeric || inet_pton(AF_INET, address.c_str(), &parsed) == 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int fd = memfd_create("board", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, 0) != 0 ||
        pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) {
        return 0;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    const netcheck::TargetMap targets = netcheck::LoadTargets(path);
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (const auto& [name, target] : targets) {
        if (name.empty() || name.find("--") != std::string::npos ||
            name.find('\n') != std::string::npos) {
            Fail("bad name", name, target.Address);
        }
        if (!AddressKeepsTheRule(target.Address)) {
            Fail("address outside the rule", name, target.Address);
        }
        if (target.Port < 1 || target.Port > 65535) {
            Fail("port outside 1..65535", name, target.Address);
        }
        const std::string line = name + "--" + target.Address + ":";
        if (input.substr(0, line.size()) != line &&
            input.find("\n" + line) == std::string_view::npos) {
            Fail("target not at the start of an input line", name, target.Address);
        }
    }
    return 0;
}
