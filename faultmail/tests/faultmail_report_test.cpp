// The report's own rules: facts from client.cfg, subjects, archive names (hostile users included),
// the script file rule and cap, and packing (what goes in, links left out, screen.tmp kept).
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "ReportFacts.h"
#include "ReportFolder.h"

namespace {

namespace fs = std::filesystem;

class Scratch {
public:
    Scratch() {
        char path[] = "/tmp/faultmail-XXXXXX";
        path_ = mkdtemp(path);
    }
    ~Scratch() { fs::remove_all(path_); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

void WriteFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Complement(std::string bytes) {
    for (char& c : bytes) {
        c = static_cast<char>(~static_cast<unsigned char>(c));
    }
    return bytes;
}

// The archive's entries and their bytes.
std::map<std::string, std::string> ReadZip(const std::string& path) {
    std::map<std::string, std::string> entries;
    archive* zip = archive_read_new();
    archive_read_support_format_zip(zip);
    EXPECT_EQ(archive_read_open_filename(zip, path.c_str(), 65536), ARCHIVE_OK) << path;
    archive_entry* entry = nullptr;
    while (archive_read_next_header(zip, &entry) == ARCHIVE_OK) {
        std::string bytes;
        char buffer[4096];
        la_ssize_t got = 0;
        while ((got = archive_read_data(zip, buffer, sizeof(buffer))) > 0) {
            bytes.append(buffer, static_cast<size_t>(got));
        }
        entries[archive_entry_pathname(entry)] = bytes;
    }
    archive_read_free(zip);
    return entries;
}

TEST(ReportFactsTest, ClientFactsAndSubjects) {
    const struct {
        std::string json;
        std::string report;
    } cases[] = {
        {R"({"Account":{"User":"abc"},"Email":{"Version":"2.0.1","ClientType":"期货版"}})",
         "[abc][2.0.1][期货版]"},
        {R"({"Account":{"User":5},"Email":"x"})", "[][][]"},  // mistyped values stay empty
        {R"({"Email":{"Version":"1\r\nBcc: a@b","ClientType":"t\u0007"}})", "[][1Bcc: a@b][t]"},
        {"not json", "[][][]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(faultmail::ReportSubject(faultmail::ClientFactsFromText(c.json)), c.report)
            << c.json;
    }
    faultmail::ClientFacts facts{"abc", "2.0.1", "std"};
    EXPECT_EQ(faultmail::ScriptSubject(facts, "双均线\n"), "[abc][2.0.1][交易模型-双均线]");

    Scratch scratch;
    WriteFile(scratch.path() + "/client.cfg", cases[0].json);
    EXPECT_EQ(faultmail::LoadClientFacts(scratch.path() + "/client.cfg").ClientType, "期货版");
    EXPECT_EQ(faultmail::LoadClientFacts(scratch.path() + "/none.cfg").User, "");
}

TEST(ReportFactsTest, ArchiveNames) {
    std::tm jan3{};
    jan3.tm_mon = 0;
    jan3.tm_mday = 3;
    const struct {
        std::string user;
        std::string name;
    } cases[] = {
        {"abc", "abc_0103_1234.zip"},
        {"", "_0103_1234.zip"},
        {"../../etc/x", "_.__._etc_x_0103_1234.zip"},
        {"a\\b:c\"d'e", "a_b_c_d_e_0103_1234.zip"},
        {"a\nb\x01", "ab_0103_1234.zip"},
        {"张三", "张三_0103_1234.zip"},
    };
    for (const auto& c : cases) {
        const std::string name = faultmail::ArchiveName(c.user, jan3, 1234);
        EXPECT_EQ(name, c.name) << c.user;
        EXPECT_EQ(name.find('/'), std::string::npos);
        EXPECT_EQ(name.find(".."), std::string::npos);
    }
    // A long user is cut at a character boundary.
    const std::string cut = faultmail::FileNamePart(std::string(40, 'a') + "张三李四王五赵六");
    EXPECT_LE(cut.size(), 64u);
    EXPECT_EQ(cut, std::string(40, 'a') + "张三李四王五赵六");
    EXPECT_EQ(faultmail::FileNamePart(std::string(60, 'a') + "张三"), std::string(60, 'a') + "张");
}

TEST(ReportFactsTest, ScriptNamesAndText) {
    const struct {
        std::string name;
        bool plain;
    } names[] = {{"ma_cross", true}, {"a/b", false},  {"a\\b", false}, {"c:x", false},
                 {"..", false},      {"a..b", false}, {"", false},     {"模型", true}};
    for (const auto& c : names) {
        EXPECT_EQ(faultmail::IsPlainScriptName(c.name), c.plain) << c.name;
    }
    Scratch scratch;
    const std::string path = scratch.path() + "/s.t";
    WriteFile(path, "line 1\r\nline 2\n");
    EXPECT_EQ(faultmail::ReadScriptText(path), "line 1\nline 2\n");
    EXPECT_EQ(faultmail::ReadScriptText(scratch.path() + "/none.t"), "");
    WriteFile(path, "ab张三");  // 2 + 3 + 3 bytes, cap 6 cuts before 三
    EXPECT_EQ(faultmail::ReadScriptText(path, 6),
              std::string("ab张") + faultmail::kScriptTextCutNote);
    EXPECT_EQ(faultmail::ReadScriptText(path, 8), "ab张三");
    fs::create_directory(scratch.path() + "/dir.t");
    EXPECT_EQ(faultmail::ReadScriptText(scratch.path() + "/dir.t"), "");
}

class PackTest : public testing::Test {
protected:
    void SetUp() override {
        files_ = {scratch_.path(), scratch_.path() + "/tmp_77", "abc_0103_77.zip"};
        ASSERT_TRUE(faultmail::MakeFreshFolder(files_.TempFolder));
    }
    Scratch scratch_;
    faultmail::ReportFiles files_;
};

TEST_F(PackTest, EverythingPresent) {
    const std::string d = scratch_.path();
    WriteFile(d + "/log/20261218.log", "day log");
    WriteFile(d + "/log/net/NetCheck.log", "board");
    WriteFile(d + "/outside.txt", "secret outside");
    fs::create_symlink(d + "/outside.txt", d + "/log/link.log");
    mkfifo((d + "/log/pipe").c_str(), 0600);
    WriteFile(d + "/CRASH.DMP", "dump bytes");
    WriteFile(d + "/dump.tmp", Complement("crash jpeg"));
    WriteFile(d + "/dump.jpg", "old plain jpeg");  // dump.tmp wins
    WriteFile(files_.TempFolder + "/screen.tmp", Complement("screen jpeg"));
    WriteFile(faultmail::ArchivePath(files_), "an old archive");

    const faultmail::PackOutcome outcome = faultmail::PackReport(files_);
    ASSERT_EQ(outcome.Result, faultmail::PackResult::kPacked) << outcome.Error;
    const std::map<std::string, std::string> expected = {{"log/20261218.log", "day log"},
                                                         {"log/net/NetCheck.log", "board"},
                                                         {"CRASH.DMP", "dump bytes"},
                                                         {"screen.jpg", "screen jpeg"},
                                                         {"dump.jpg", "crash jpeg"}};
    EXPECT_EQ(ReadZip(faultmail::ArchivePath(files_)), expected);
    // The plain copies are gone again; the complemented screen stays for another try.
    EXPECT_FALSE(fs::exists(files_.TempFolder + "/screen.jpg"));
    EXPECT_FALSE(fs::exists(files_.TempFolder + "/dump.jpg"));
    EXPECT_TRUE(fs::exists(files_.TempFolder + "/screen.tmp"));
    struct stat info {};
    ASSERT_EQ(stat(faultmail::ArchivePath(files_).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(PackTest, WhatIsPackedFromWhatIsPresent) {
    const std::string d = scratch_.path();
    EXPECT_EQ(faultmail::PackReport(files_).Result, faultmail::PackResult::kNothing);
    EXPECT_FALSE(fs::exists(faultmail::ArchivePath(files_)));

    WriteFile(d + "/dump.jpg", "old plain jpeg");      // no dump.tmp: the plain one by its name
    WriteFile(files_.TempFolder + "/screen.tmp", "");  // an empty capture gives no image
    ASSERT_EQ(faultmail::PackReport(files_).Result, faultmail::PackResult::kPacked);
    EXPECT_EQ(ReadZip(faultmail::ArchivePath(files_)),
              (std::map<std::string, std::string>{{"dump.jpg", "old plain jpeg"}}));

    // An archive that cannot be written: parts were found, so the report says it failed.
    fs::remove(d + "/dump.jpg");
    WriteFile(files_.TempFolder + "/screen.tmp", Complement("s"));
    files_.ArchiveName = "missing-folder/x.zip";
    EXPECT_EQ(faultmail::PackReport(files_).Result, faultmail::PackResult::kFailed);
}

TEST_F(PackTest, RemoveTreeFollowsNoLink) {
    const std::string d = scratch_.path();
    WriteFile(d + "/kept/precious.txt", "keep");
    WriteFile(files_.TempFolder + "/sub/a.tmp", "a");
    fs::create_directory_symlink(d + "/kept", files_.TempFolder + "/sub/link");
    ASSERT_TRUE(faultmail::RemoveTree(files_.TempFolder));
    EXPECT_FALSE(fs::exists(files_.TempFolder));
    EXPECT_TRUE(fs::exists(d + "/kept/precious.txt"));
    // A link standing where the folder should be is replaced, not followed.
    fs::create_directory_symlink(d + "/kept", files_.TempFolder);
    ASSERT_TRUE(faultmail::MakeFreshFolder(files_.TempFolder));
    EXPECT_FALSE(fs::is_symlink(files_.TempFolder));
    EXPECT_TRUE(fs::exists(d + "/kept/precious.txt"));
}

}  // namespace
