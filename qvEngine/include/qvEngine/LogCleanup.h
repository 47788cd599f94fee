// Start-up clean-up of the log folder: day logs older than a week go.
#pragma once

#include <string>

namespace qvEngine {

// Deletes from folder every day log whose date is before the seventh day before todayYmd
// (yyyymmdd): with today the 20th, logs of the 12th and before go, those of the 13th to the 20th
// stay. A day log's name is wholly a log's prefix (none, "SUBMIT-", "SYNC_RATE-", "MARKET-"), a
// date of the calendar as yyyy-mm-dd and ".log": 2024-03-05.log, MARKET-2024-03-05.log. Any other
// file (NetCheck.log, notes-2024-03-05.log, 2024-3-5.log, anything foreign) is never deleted.
// Returns the number of files deleted.
int RemoveOldLogs(const std::string& folder, int todayYmd);

// The same on CDir().LogDir with the computer's local date of today.
int RemoveOldLogs();

}  // namespace qvEngine
