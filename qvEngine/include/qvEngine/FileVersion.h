// The file version of a program, kept in the program file as an ELF note (the counterpart of a
// version resource), so that it can be read from the running program:
//
//   QV_FILE_VERSION(2, 0, 2, 0)   // at namespace scope in one source file of the program
//
// The note's owner is "qvFutures", its type 1 and its descriptor two 32-bit words: major << 16 |
// minor, then build << 16 | revision.
#pragma once

#include <cstdint>

inline constexpr const char kFileVersionNoteOwner[] = "qvFutures";
inline constexpr uint32_t kFileVersionNoteType = 1;

struct SFileVersionNote {
    uint32_t NameSize;
    uint32_t DescSize;
    uint32_t Type;
    char Name[12];  // the owner with its NUL, padded to 4 bytes
    uint32_t VersionMS;
    uint32_t VersionLS;
};

// Clang's address sanitizer would pad the note with a red zone inside the note segment, which
// readers of the segment (the crash kit's build-id walk) then trip over; the note is left out of
// its instrumentation.
#if defined(__clang__)
#define QV_NOTE_NOT_INSTRUMENTED __attribute__((no_sanitize("address")))
#else
#define QV_NOTE_NOT_INSTRUMENTED
#endif

// A section named .note.* becomes an SHT_NOTE section, which the linker gathers into a PT_NOTE
// segment of the loaded program.
#define QV_FILE_VERSION(major, minor, build, revision)                                        \
    extern "C" QV_NOTE_NOT_INSTRUMENTED __attribute__((section(".note.qv.version"), used,     \
                                                       aligned(4)))                           \
    const SFileVersionNote qv_file_version_note = {sizeof kFileVersionNoteOwner,              \
                                                   8,                                         \
                                                   kFileVersionNoteType,                      \
                                                   "qvFutures",                               \
                                                   (uint32_t(major) << 16) | uint32_t(minor), \
                                                   (uint32_t(build) << 16) | uint32_t(revision)};
