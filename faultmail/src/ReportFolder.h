// The report's files: the temporary folder "tmp_<pid>" of the data folder, removed without
// following links, and packing the report into one zip archive in process (libarchive).
#pragma once

#include <string>
#include <vector>

namespace faultmail {

// Removes path: a folder with everything below it, or a file or link itself. Links are removed,
// never followed. True when nothing is left at path.
bool RemoveTree(const std::string& path);

// Makes the folder (mode 0700) after removing whatever stood at path.
bool MakeFreshFolder(const std::string& path);

struct ReportFiles {
    std::string DataFolder;   // the data folder, without a trailing '/'
    std::string TempFolder;   // DataFolder + "/tmp_<pid>"
    std::string ArchiveName;  // "user_mmdd_pid.zip", made in DataFolder
};

enum class PackResult {
    kPacked,   // the archive holds every part found
    kNothing,  // no part was found: nothing to send
    kFailed,   // parts were found but the archive could not be written
};

struct PackOutcome {
    PackResult Result = PackResult::kNothing;
    std::vector<std::string> Entries;  // the names written into the archive
    std::string Error;
};

// Packs, each when present: "log/..." (the data folder's log folder; links and other files that
// are not regular are left out), "CRASH.DMP", "screen.jpg" (the temporary "screen.tmp"
// complemented), and "dump.jpg" (the data folder's "dump.tmp" complemented, or else its
// "dump.jpg"). An old archive of the same name goes first. The complemented copies are made in the
// temporary folder and removed again; "screen.tmp" stays for another try.
PackOutcome PackReport(const ReportFiles& files);

std::string ArchivePath(const ReportFiles& files);

}  // namespace faultmail
