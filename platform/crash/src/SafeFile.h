// Output for the fault handler: a file written through a fixed buffer with the raw write system
// call, and numbers formatted without the C library. Async-signal-safe throughout.
#pragma once

#include <cstddef>
#include <cstdint>

namespace crashKit {

// write(2) through syscall(2): the sanitizers' write interceptor checks the bytes it is given,
// which for a copy of the stack are poisoned on purpose.
long RawWrite(int fd, const void* data, size_t size);

// Creates path anew for the report: mode 0600, a link in its place not followed, a file that is
// not a plain file with one name (a FIFO, a second hard link) refused; -1 when it cannot be made.
int CreateCrashFile(const char* path);

class SafeFile {
public:
    explicit SafeFile(int fd) : fd_(fd) {}
    ~SafeFile() { Close(); }
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    bool Open() const { return fd_ >= 0; }
    uint64_t Offset() const { return offset_; }

    void Bytes(const void* data, size_t size);
    void Text(const char* text);
    void Char(char c) { Bytes(&c, 1); }
    // Hexadecimal with "0x", at least digits digits.
    void Hex(uint64_t value, int digits = 16);
    void Dec(int64_t value);
    void U16(uint16_t value) { Bytes(&value, 2); }
    void U32(uint32_t value) { Bytes(&value, 4); }
    void U64(uint64_t value) { Bytes(&value, 8); }
    // Writes size bytes straight from memory that may be gone in part: stops at the first page
    // that cannot be read (EFAULT). The number of bytes written.
    uint64_t CopyMemory(uintptr_t address, size_t size);
    // Overwrites 8 bytes at an earlier offset.
    void PatchU64(uint64_t at, uint64_t value);
    void Flush();
    void Close();

private:
    int fd_;
    uint64_t offset_ = 0;
    size_t used_ = 0;
    char buffer_[4096];
};

}  // namespace crashKit
