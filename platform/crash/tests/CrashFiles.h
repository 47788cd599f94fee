// Test-side readers of the crash files: ERRORLOG.TXT into its header fields and sections, and
// CRASH.DMP into its streams, as CRASH_DMP.md describes them; and an ELF file's build id read from
// the file on disk.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace crashTest {

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string Hex(const uint8_t* bytes, size_t size) {
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        text += "0123456789abcdef"[bytes[i] >> 4];
        text += "0123456789abcdef"[bytes[i] & 15];
    }
    return text;
}

struct SErrorLog {
    bool Ok = false;
    std::string Title;
    std::map<std::string, std::string> Fields;                 // "Signal" -> "11 SIGSEGV", ...
    std::map<std::string, std::vector<std::string>> Sections;  // "Backtrace" -> lines
};

inline SErrorLog ReadErrorLog(const std::string& path) {
    SErrorLog log;
    std::istringstream in(ReadText(path));
    std::string line;
    if (!std::getline(in, log.Title)) {
        return log;
    }
    std::string section;
    while (std::getline(in, line)) {
        if (line.empty()) {
            section.clear();
            continue;
        }
        if (section.empty() && line.back() == ':') {
            section = line.substr(0, line.size() - 1);
            log.Sections[section];
            continue;
        }
        if (!section.empty()) {
            log.Sections[section].push_back(line);
            continue;
        }
        const size_t colon = line.find(": ");
        if (colon == std::string::npos) {
            return log;
        }
        log.Fields[line.substr(0, colon)] = line.substr(colon + 2);
    }
    log.Ok = log.Fields.count("Signal") == 1 && log.Sections.count("Memory map") == 1;
    return log;
}

struct SDumpObject {
    uint64_t Base = 0, Low = 0, High = 0;
    std::string BuildId;  // hexadecimal
    std::string Path;
};

struct SDump {
    std::string Error;  // empty when the file read as the format says
    uint32_t Signal = 0;
    int32_t Code = 0;
    uint64_t Address = 0;
    uint32_t Pid = 0, Tid = 0;
    uint64_t Time = 0;
    uint32_t Machine = 0;
    std::vector<uint64_t> Registers;
    std::vector<uint64_t> Frames;
    uint64_t StackStart = 0;
    std::vector<uint8_t> Stack;
    std::vector<SDumpObject> Objects;
    std::string MemoryMap;
    std::string Note;
    std::vector<uint32_t> StreamTypes;
};

class Cursor {
public:
    Cursor(const uint8_t* at, size_t size) : at_(at), left_(size) {}
    template <typename T>
    T Get() {
        T value{};
        if (left_ >= sizeof(T)) {
            std::memcpy(&value, at_, sizeof(T));
            at_ += sizeof(T);
            left_ -= sizeof(T);
        } else {
            short_ = true;
        }
        return value;
    }
    std::string Text(size_t size) {
        if (size > left_) {
            short_ = true;
            return {};
        }
        std::string text(reinterpret_cast<const char*>(at_), size);
        at_ += size;
        left_ -= size;
        return text;
    }
    void Align8(size_t consumed) { Text((8 - consumed % 8) % 8); }
    size_t Left() const { return left_; }
    bool Short() const { return short_; }

private:
    const uint8_t* at_;
    size_t left_;
    bool short_ = false;
};

inline SDump ReadDump(const std::string& path) {
    SDump dump;
    const std::string file = ReadText(path);
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    Cursor top(bytes, file.size());
    if (top.Text(8) != std::string("QVCRASH\0", 8)) {
        dump.Error = "no magic";
        return dump;
    }
    const auto version = top.Get<uint32_t>();
    const auto count = top.Get<uint32_t>();
    if (version != 1) {
        dump.Error = "version " + std::to_string(version);
        return dump;
    }
    size_t at = 16;
    for (uint32_t s = 0; s < count; ++s) {
        Cursor head(bytes + at, file.size() - at);
        const auto type = head.Get<uint32_t>();
        head.Get<uint32_t>();
        const auto size = head.Get<uint64_t>();
        if (head.Short() || size > head.Left()) {
            dump.Error = "stream " + std::to_string(s) + " cut";
            return dump;
        }
        dump.StreamTypes.push_back(type);
        Cursor c(bytes + at + 16, size);
        if (type == 1) {
            dump.Signal = c.Get<uint32_t>();
            dump.Code = c.Get<int32_t>();
            dump.Address = c.Get<uint64_t>();
            dump.Pid = c.Get<uint32_t>();
            dump.Tid = c.Get<uint32_t>();
            dump.Time = c.Get<uint64_t>();
        } else if (type == 2) {
            dump.Machine = c.Get<uint32_t>();
            const auto n = c.Get<uint32_t>();
            for (uint32_t i = 0; i < n && !c.Short(); ++i) {
                dump.Registers.push_back(c.Get<uint64_t>());
            }
        } else if (type == 3) {
            const auto n = c.Get<uint32_t>();
            c.Get<uint32_t>();
            for (uint32_t i = 0; i < n && !c.Short(); ++i) {
                dump.Frames.push_back(c.Get<uint64_t>());
            }
        } else if (type == 4) {
            dump.StackStart = c.Get<uint64_t>();
            const std::string stack = c.Text(c.Left());
            dump.Stack.assign(stack.begin(), stack.end());
        } else if (type == 5) {
            const auto n = c.Get<uint32_t>();
            c.Get<uint32_t>();
            for (uint32_t i = 0; i < n && !c.Short(); ++i) {
                SDumpObject object;
                object.Base = c.Get<uint64_t>();
                object.Low = c.Get<uint64_t>();
                object.High = c.Get<uint64_t>();
                const auto idSize = c.Get<uint16_t>();
                const auto pathSize = c.Get<uint16_t>();
                c.Get<uint32_t>();
                const std::string id = c.Text(idSize);
                object.BuildId = Hex(reinterpret_cast<const uint8_t*>(id.data()), id.size());
                object.Path = c.Text(pathSize);
                c.Align8(idSize + pathSize);
                dump.Objects.push_back(object);
            }
        } else if (type == 6) {
            dump.MemoryMap = c.Text(c.Left());
        } else if (type == 7) {
            dump.Note = c.Text(c.Left());
        }
        if (c.Short()) {
            dump.Error = "stream type " + std::to_string(type) + " short";
            return dump;
        }
        at += 16 + size;
    }
    if (at != file.size()) {
        dump.Error = "bytes after the last stream";
    }
    // Text streams are padded with zero bytes to a multiple of 8.
    for (std::string* text : {&dump.MemoryMap, &dump.Note}) {
        text->erase(text->find_last_not_of('\0') + 1);
    }
    return dump;
}

// The GNU build id of an ELF64 file as stored on disk (its PT_NOTE segments), hexadecimal.
inline std::string FileBuildId(const std::string& path) {
    const std::string file = ReadText(path);
    if (file.size() < 64 || file.compare(0, 4,
                                         "\x7f"
                                         "ELF") != 0) {
        return {};
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    uint64_t phoff = 0;
    uint16_t phentsize = 0, phnum = 0;
    std::memcpy(&phoff, bytes + 32, 8);
    std::memcpy(&phentsize, bytes + 54, 2);
    std::memcpy(&phnum, bytes + 56, 2);
    for (uint16_t i = 0; i < phnum; ++i) {
        const uint8_t* ph = bytes + phoff + size_t{i} * phentsize;
        if (ph + 56 > bytes + file.size()) {
            break;
        }
        uint32_t type = 0;
        uint64_t offset = 0, size = 0;
        std::memcpy(&type, ph, 4);
        std::memcpy(&offset, ph + 8, 8);
        std::memcpy(&size, ph + 32, 8);
        if (type != 4 || offset + size > file.size()) {  // PT_NOTE
            continue;
        }
        for (uint64_t at = offset; at + 12 <= offset + size;) {
            uint32_t nameSize = 0, descSize = 0, noteType = 0;
            std::memcpy(&nameSize, bytes + at, 4);
            std::memcpy(&descSize, bytes + at + 4, 4);
            std::memcpy(&noteType, bytes + at + 8, 4);
            const uint64_t desc = at + 12 + ((nameSize + 3) & ~3u);
            if (noteType == 3 && nameSize == 4 &&
                file.compare(at + 12, 4, std::string("GNU\0", 4)) == 0) {
                return Hex(bytes + desc, descSize);
            }
            at = desc + ((descSize + 3) & ~3u);
        }
    }
    return {};
}

}  // namespace crashTest
