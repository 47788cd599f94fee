#include "MachineFacts.h"

#include <link.h>
#include <sched.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>

#include "qvEngine/FileVersion.h"

namespace clientbase {

namespace {

// Windows' numbers for the processor families, kept so that the fallback text reads as before.
constexpr int kArchIntel = 0;
constexpr int kArchArm = 5;
constexpr int kArchAmd64 = 9;
constexpr int kArchArm64 = 12;
constexpr int kArchUnknown = 0xFFFF;
constexpr int kTypeIntel586 = 586;
constexpr int kTypeAmd8664 = 8664;
// Linux has no number in Windows' platform families.
constexpr int kPlatformLinux = 0;

constexpr size_t kNoteHeader = 12;

size_t AlignUp(size_t value, size_t align) {
    return (value + align - 1) / align * align;
}

std::string ReadWholeFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

long FieldNumber(const std::string& content, const std::string& key, long def) {
    std::string value;
    if (!FindProcField(content, key, &value)) {
        return def;
    }
    char* end = nullptr;
    const long number = std::strtol(value.c_str(), &end, 10);
    return end == value.c_str() ? def : number;
}

// PRETTY_NAME of an os-release text, without its quotes; empty when absent.
std::string OsReleaseName(const std::string& content) {
    std::istringstream lines(content);
    std::string line;
    constexpr std::string_view kKey = "PRETTY_NAME=";
    while (std::getline(lines, line)) {
        if (line.compare(0, kKey.size(), kKey) != 0) {
            continue;
        }
        std::string value = line.substr(kKey.size());
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        return value;
    }
    return std::string();
}

struct SNoteSearch {
    bool found = false;
    uint32_t ms = 0;
    uint32_t ls = 0;
};

// Only the first object dl_iterate_phdr reports: the program itself.
int SearchProgramNotes(struct dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<SNoteSearch*>(data);
    for (ElfW(Half) i = 0; i < info->dlpi_phnum && !search->found; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_NOTE) {
            continue;
        }
        const auto* notes =
            reinterpret_cast<const unsigned char*>(info->dlpi_addr + header.p_vaddr);
        const size_t align = header.p_align == 8 ? 8 : 4;
        search->found = FindVersionNote(notes, header.p_memsz, align, &search->ms, &search->ls);
    }
    return 1;
}

}  // namespace

bool FindVersionNote(const unsigned char* notes,
                     size_t size,
                     size_t align,
                     uint32_t* versionMS,
                     uint32_t* versionLS) {
    size_t pos = 0;
    while (size - pos >= kNoteHeader) {
        uint32_t word[3];
        std::memcpy(word, notes + pos, sizeof word);
        const size_t nameSize = word[0];
        const size_t descSize = word[1];
        const size_t nameAt = pos + kNoteHeader;
        if (nameSize > size - nameAt) {
            return false;
        }
        // Name and descriptor each start on the alignment, counted from the block's start.
        const size_t descAt = AlignUp(nameAt + nameSize, align);
        if (descAt > size || descSize > size - descAt) {
            return false;
        }
        if (word[2] == kFileVersionNoteType && nameSize == sizeof kFileVersionNoteOwner &&
            std::memcmp(notes + nameAt, kFileVersionNoteOwner, nameSize) == 0 && descSize == 8) {
            std::memcpy(versionMS, notes + descAt, 4);
            std::memcpy(versionLS, notes + descAt + 4, 4);
            return true;
        }
        const size_t next = AlignUp(descAt + descSize, align);
        if (next > size) {
            return false;
        }
        pos = next;
    }
    return false;
}

bool ReadExeVersion(std::string* version) {
    SNoteSearch search;
    dl_iterate_phdr(SearchProgramNotes, &search);
    if (!search.found) {
        return false;
    }
    char buffer[64] = {};
    std::snprintf(buffer, sizeof buffer, "%d.%d.%d.%d", int(search.ms >> 16),
                  int(search.ms & 0xFFFF), int(search.ls >> 16), int(search.ls & 0xFFFF));
    *version = buffer;
    return true;
}

bool FindProcField(const std::string& content, const std::string& key, std::string* value) {
    std::istringstream lines(content);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        size_t keyEnd = colon;
        while (keyEnd > 0 && (line[keyEnd - 1] == ' ' || line[keyEnd - 1] == '\t')) {
            --keyEnd;
        }
        if (line.compare(0, keyEnd, key) != 0 || keyEnd != key.size()) {
            continue;
        }
        size_t start = colon + 1;
        while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) {
            ++start;
        }
        size_t end = line.size();
        while (end > start &&
               (line[end - 1] == ' ' || line[end - 1] == '\t' || line[end - 1] == '\r')) {
            --end;
        }
        *value = line.substr(start, end - start);
        return true;
    }
    return false;
}

int ReadMemoryInfo(std::string* text) {
    // Total and available physical memory; what the system can still hand out, swap included,
    // stands for the virtual memory.
    long totalMb = 0;
    long availMb = 0;
    long virtualMb = 0;
    const std::string meminfo = ReadWholeFile("/proc/meminfo");
    const long totalKb = FieldNumber(meminfo, "MemTotal", -1);
    const long availKb = FieldNumber(meminfo, "MemAvailable", -1);
    const long swapKb = FieldNumber(meminfo, "SwapFree", 0);
    struct sysinfo info {};
    if (totalKb >= 0 && availKb >= 0) {
        totalMb = totalKb >> 10;
        availMb = availKb >> 10;
        virtualMb = (availKb + swapKb) >> 10;
    } else if (sysinfo(&info) == 0) {
        const unsigned long long unit = info.mem_unit ? info.mem_unit : 1;
        totalMb = static_cast<long>((info.totalram * unit) >> 20);
        availMb = static_cast<long>(((info.freeram + info.bufferram) * unit) >> 20);
        virtualMb =
            static_cast<long>(((info.freeram + info.bufferram + info.freeswap) * unit) >> 20);
    }
    char buffer[256] = {};
    std::snprintf(buffer, sizeof buffer, "总物理内存:%ld MB，可用物理内存:%ld MB，虚拟内存:%ld MB",
                  totalMb, availMb, virtualMb);
    *text = buffer;
    return 1;
}

int ReadOSInfo(std::string* text) {
    struct utsname names {};
    if (uname(&names) != 0) {
        return 0;
    }
    int major = 0;
    int minor = 0;
    int build = 0;
    std::sscanf(names.release, "%d.%d.%d", &major, &minor, &build);
    std::string system = std::string(names.sysname) + " " + names.release + " " + names.machine;
    const std::string distribution = OsReleaseName(ReadWholeFile("/etc/os-release"));
    if (!distribution.empty()) {
        system += ", " + distribution;
    }
    char buffer[256] = {};
    std::snprintf(buffer, sizeof buffer,
                  "MajorVersion:%d, MinorVersion:%d, BuildNumber:%d, PlatformId:%d, CSDVersion:%s",
                  major, minor, build, kPlatformLinux, system.c_str());
    *text = buffer;
    return 1;
}

bool ReadCPUInfo(std::string* text) {
    const std::string cpuinfo = ReadWholeFile("/proc/cpuinfo");
    std::string model;
    if (FindProcField(cpuinfo, "model name", &model)) {
        char buffer[1024] = {};
        std::snprintf(buffer, sizeof buffer, "%s", model.c_str());
        *text = buffer;
        return true;
    }
    struct utsname names {};
    uname(&names);
    const std::string machine = names.machine;
    int arch = kArchUnknown;
    int type = 0;
    if (machine == "x86_64") {
        arch = kArchAmd64;
        type = kTypeAmd8664;
    } else if (machine.size() == 4 && machine[0] == 'i' && machine.compare(2, 2, "86") == 0) {
        arch = kArchIntel;
        type = kTypeIntel586;
    } else if (machine == "aarch64") {
        arch = kArchArm64;
    } else if (machine.compare(0, 3, "arm") == 0) {
        arch = kArchArm;
    }
    unsigned mask = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        for (int cpu = 0; cpu < 31; ++cpu) {
            mask |= CPU_ISSET(cpu, &set) ? 1u << cpu : 0u;
        }
    }
    const long family = FieldNumber(cpuinfo, "cpu family", 0);
    const long revision =
        (FieldNumber(cpuinfo, "model", 0) << 8) | FieldNumber(cpuinfo, "stepping", 0);
    char buffer[1024] = {};
    std::snprintf(
        buffer, sizeof buffer, "个数:%d, 体系结构:%d, 掩码:%d, 类型:%d, Level:%d, Revision:%d",
        int(sysconf(_SC_NPROCESSORS_ONLN)), arch, int(mask), type, int(family), int(revision));
    *text = buffer;
    return false;
}

}  // namespace clientbase
