#include "hostLib/TerminalFacts.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include "hostLib/AtomicFile.h"

namespace {

std::string Trim(const std::string& text) {
    size_t b = 0;
    size_t e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) {
        ++b;
    }
    while (e > b &&
           (std::isspace(static_cast<unsigned char>(text[e - 1])) || text[e - 1] == '\0')) {
        --e;
    }
    return text.substr(b, e - b);
}

// Printable ASCII only: the fact goes into a request as text.
bool Printable(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](unsigned char c) { return c >= 0x20 && c < 0x7F; });
}

std::string ReadSmall(const std::string& path) {
    std::string text;
    return hostLib::ReadWholeFile(path, text, 4096) ? Trim(text) : std::string();
}

std::vector<std::string> SortedEntries(const std::string& folder) {
    std::vector<std::string> names;
    // The error-code forms throughout: the range-for's increment would throw on a read error.
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool IsVirtualDisk(const std::string& name) {
    for (const char* prefix : {"loop", "ram", "zram", "dm-", "sr", "md", "nbd", "fd"}) {
        if (name.rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

// udev's record of a block device: "E:ID_SERIAL_SHORT=..." lines.
std::string UdevSerial(const std::string& disk) {
    const std::string dev = ReadSmall("/sys/block/" + disk + "/dev");
    if (dev.empty()) {
        return "";
    }
    std::string data;
    if (!hostLib::ReadWholeFile("/run/udev/data/b" + dev, data, 65536)) {
        return "";
    }
    std::string serial;
    size_t pos = 0;
    while (pos < data.size()) {
        size_t end = data.find('\n', pos);
        const std::string line =
            data.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (line.rfind("E:ID_SERIAL_SHORT=", 0) == 0) {
            return Trim(line.substr(18));
        }
        if (line.rfind("E:ID_SERIAL=", 0) == 0 && serial.empty()) {
            serial = Trim(line.substr(12));
        }
        if (end == std::string::npos) {
            break;
        }
        pos = end + 1;
    }
    return serial;
}

}  // namespace

bool GetHardDiskSN(std::string& out) {
    for (const std::string& disk : SortedEntries("/sys/block")) {
        if (IsVirtualDisk(disk) || ReadSmall("/sys/block/" + disk + "/removable") == "1") {
            continue;
        }
        std::string serial = ReadSmall("/sys/block/" + disk + "/device/serial");
        if (!Printable(serial)) {
            serial = UdevSerial(disk);
        }
        if (Printable(serial)) {
            out = serial;
            return true;
        }
    }
    std::string id = ReadSmall("/etc/machine-id");
    if (Printable(id)) {
        out = id;
        return true;
    }
    return false;
}

bool GetMACAddress(std::string& out) {
    for (const std::string& name : SortedEntries("/sys/class/net")) {
        if (name == "lo") {
            continue;
        }
        std::string mac = ReadSmall("/sys/class/net/" + name + "/address");
        if (mac.size() != 17 || mac == "00:00:00:00:00:00") {
            continue;
        }
        std::transform(mac.begin(), mac.end(), mac.begin(), [](unsigned char c) {
            return c == ':' ? '-' : static_cast<char>(std::toupper(c));
        });
        out = mac;
        return true;
    }
    return false;
}

bool GetIPAddress(std::string& out) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return false;
    }
    bool found = false;
    for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || (a->ifa_flags & IFF_LOOPBACK) ||
            !(a->ifa_flags & IFF_UP)) {
            continue;
        }
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text))) {
            out = text;
            found = true;
        }
    }
    freeifaddrs(list);
    return found;
}
