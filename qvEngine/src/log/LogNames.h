// The file names of the day logs: prefix + "yyyy-mm-dd" + ".log". The logs write them and the
// clean-up of old logs recognises them, so both take them from here.
#pragma once

#include <string_view>

namespace qvEngine {

inline constexpr char kEventLogPrefix[] = "";
inline constexpr char kSubmitLogPrefix[] = "SUBMIT-";
inline constexpr char kSyncLogPrefix[] = "SYNC_RATE-";
inline constexpr char kMarketLogPrefix[] = "MARKET-";

inline constexpr std::string_view kDayLogPrefixes[] = {kEventLogPrefix, kSubmitLogPrefix,
                                                       kSyncLogPrefix, kMarketLogPrefix};

inline constexpr char kDayLogDateFormat[] = "%04d-%02d-%02d";
inline constexpr size_t kDayLogDateLength = 10;  // "2024-03-05"
inline constexpr std::string_view kDayLogExtension = ".log";

}  // namespace qvEngine
