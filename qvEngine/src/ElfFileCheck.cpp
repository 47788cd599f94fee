#include "ElfFileCheck.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace qvEngine {

namespace {

// Whether [offset, offset + size) lies within a file of fileSize bytes, without overflow.
bool Within(uint64_t offset, uint64_t size, uint64_t fileSize) {
    return offset <= fileSize && size <= fileSize - offset;
}

bool ReadAt(int fd, void* out, size_t size, uint64_t offset) {
    auto* p = static_cast<char*>(out);
    while (size > 0) {
        const ssize_t got = pread(fd, p, size, static_cast<off_t>(offset));
        if (got <= 0) {
            return false;
        }
        p += got;
        size -= static_cast<size_t>(got);
        offset += static_cast<uint64_t>(got);
    }
    return true;
}

std::string Check(int fd, uint64_t fileSize) {
    ElfW(Ehdr) header;
    if (fileSize < sizeof header || !ReadAt(fd, &header, sizeof header, 0) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
        return "not an ELF file";
    }
    const unsigned char ownClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
    if (header.e_ident[EI_CLASS] != ownClass) {
        return "ELF file of another class";
    }
    if (header.e_phnum == 0 || header.e_phentsize != sizeof(ElfW(Phdr)) ||
        !Within(header.e_phoff, uint64_t(header.e_phnum) * sizeof(ElfW(Phdr)), fileSize)) {
        return "program headers outside the file (cut short?)";
    }
    if (header.e_shnum != 0 &&
        !Within(header.e_shoff, uint64_t(header.e_shnum) * header.e_shentsize, fileSize)) {
        return "section headers outside the file (cut short?)";
    }
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    if (!ReadAt(fd, segments.data(), segments.size() * sizeof(ElfW(Phdr)), header.e_phoff)) {
        return "unreadable program headers";
    }
    for (const ElfW(Phdr) & segment : segments) {
        if (segment.p_filesz != 0 && !Within(segment.p_offset, segment.p_filesz, fileSize)) {
            return "segment ends at byte " + std::to_string(segment.p_offset + segment.p_filesz) +
                   " of a file of " + std::to_string(fileSize) + " bytes (cut short?)";
        }
    }
    return "";
}

}  // namespace

std::string ElfFileProblem(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return "";
    }
    struct stat st {};
    std::string problem;
    if (fstat(fd, &st) != 0) {
        problem = "cannot read the file";
    } else if (S_ISREG(st.st_mode)) {
        problem = Check(fd, static_cast<uint64_t>(st.st_size));
    }
    close(fd);
    return problem;
}

}  // namespace qvEngine
