// Start-up clean-up of the log folder: day logs older than a week go.
#pragma once

#include <string>

namespace qvEngine {

// Deletes from folder every "<name>.log" whose date is before the seventh day before todayYmd
// (yyyymmdd): with today the 20th, logs of the 12th and before go, those of the 13th to the 20th
// stay. The date is the whole base name ("2024-03-05") or, in a name longer than a date, the part
// after its first '-' ("MARKET-2024-03-05"). Files whose name holds no such date (NetCheck.log,
// anything foreign) are never deleted. Returns the number of files deleted.
int RemoveOldLogs(const std::string& folder, int todayYmd);

// The same on CDir().LogDir with the computer's local date of today.
int RemoveOldLogs();

}  // namespace qvEngine
