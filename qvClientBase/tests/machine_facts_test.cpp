// The machine and program facts. This test program carries the version note 3.1.4.15.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "MachineFacts.h"
#include "qvEngine/FileVersion.h"

QV_FILE_VERSION(3, 1, 4, 15)

namespace {

using clientbase::FindVersionNote;

// One ELF note with the given owner (NUL included in the size), type and descriptor.
std::vector<unsigned char> Note(const std::string& owner,
                                uint32_t type,
                                std::vector<uint32_t> desc,
                                size_t align = 4) {
    auto pad = [align](std::vector<unsigned char>& v) {
        while (v.size() % align) {
            v.push_back(0);
        }
    };
    std::vector<unsigned char> note(12);
    const uint32_t header[3] = {uint32_t(owner.size() + 1), uint32_t(desc.size() * 4), type};
    std::memcpy(note.data(), header, sizeof header);
    for (char ch : owner) {
        note.push_back(static_cast<unsigned char>(ch));
    }
    note.push_back(0);
    pad(note);
    for (uint32_t word : desc) {
        for (int shift = 0; shift < 32; shift += 8) {
            note.push_back(
                static_cast<unsigned char>(word >> shift));  // little-endian, as the host
        }
    }
    pad(note);
    return note;
}

TEST(MachineFactsTest, ReadsTheRunningProgramsVersionNote) {
    std::string version = "unchanged";
    ASSERT_TRUE(clientbase::ReadExeVersion(&version));
    EXPECT_EQ(version, "3.1.4.15");
}

TEST(MachineFactsTest, FindsTheVersionNoteAmongOthersAndRejectsDamagedBlocks) {
    std::vector<unsigned char> block = Note("GNU", 3, {1, 2, 3, 4, 5});
    const std::vector<unsigned char> version = Note("qvFutures", 1, {0x00020001, 0x00030004});
    block.insert(block.end(), version.begin(), version.end());
    uint32_t ms = 0;
    uint32_t ls = 0;
    ASSERT_TRUE(FindVersionNote(block.data(), block.size(), 4, &ms, &ls));
    EXPECT_EQ(ms, 0x00020001u);
    EXPECT_EQ(ls, 0x00030004u);

    // Cut inside the descriptor, the wrong type, the wrong owner, the wrong descriptor size.
    EXPECT_FALSE(FindVersionNote(block.data(), block.size() - 1, 4, &ms, &ls));
    for (const auto& other : {Note("qvFutures", 2, {1, 2}), Note("qvFuture", 1, {1, 2}),
                              Note("qvFutures", 1, {1, 2, 3})}) {
        EXPECT_FALSE(FindVersionNote(other.data(), other.size(), 4, &ms, &ls));
    }
    // A name size that runs past the block.
    std::vector<unsigned char> huge = Note("qvFutures", 1, {1, 2});
    const uint32_t big = 0xFFFFFFF0u;
    std::memcpy(huge.data(), &big, 4);
    EXPECT_FALSE(FindVersionNote(huge.data(), huge.size(), 4, &ms, &ls));
    // 8-byte alignment of a PT_NOTE segment that holds 8-aligned notes.
    const std::vector<unsigned char> wide = Note("qvFutures", 1, {7, 8}, 8);
    ASSERT_TRUE(FindVersionNote(wide.data(), wide.size(), 8, &ms, &ls));
    EXPECT_EQ(ls, 8u);
}

TEST(MachineFactsTest, ProcFields) {
    const std::string text = "processor\t: 0\nmodel name\t: Some CPU @ 3.00GHz  \nmodel\t\t: 85\n";
    std::string value;
    ASSERT_TRUE(clientbase::FindProcField(text, "model name", &value));
    EXPECT_EQ(value, "Some CPU @ 3.00GHz");
    ASSERT_TRUE(clientbase::FindProcField(text, "model", &value));
    EXPECT_EQ(value, "85");
    EXPECT_FALSE(clientbase::FindProcField(text, "model nam", &value));
}

TEST(MachineFactsTest, MachineTextsHaveTheirFormats) {
    std::string text;
    ASSERT_EQ(clientbase::ReadMemoryInfo(&text), 1);
    long total = -1;
    long avail = -1;
    long virt = -1;
    ASSERT_EQ(std::sscanf(text.c_str(), "总物理内存:%ld MB，可用物理内存:%ld MB，虚拟内存:%ld MB",
                          &total, &avail, &virt),
              3)
        << text;
    EXPECT_GT(total, 0);
    EXPECT_LE(avail, total);
    EXPECT_GE(virt, avail);

    ASSERT_EQ(clientbase::ReadOSInfo(&text), 1);
    int major = -1;
    EXPECT_EQ(std::sscanf(text.c_str(), "MajorVersion:%d, MinorVersion:", &major), 1) << text;
    EXPECT_GT(major, 0);
    EXPECT_NE(text.find(", CSDVersion:Linux "), std::string::npos) << text;

    text = "unchanged";
    const bool named = clientbase::ReadCPUInfo(&text);
    EXPECT_NE(text, "unchanged");
    if (!named) {
        EXPECT_EQ(text.rfind("个数:", 0), 0u) << text;
    }
}

}  // namespace
