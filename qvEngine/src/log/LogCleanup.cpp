#include "qvEngine/LogCleanup.h"

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <set>
#include <string_view>

#include "LogNames.h"
#include "qvEngine/Dir.h"

namespace qvEngine {

namespace {

// yyyymmdd of the seventh day before today, or 0 when today is no valid date.
int ThresholdYmd(int todayYmd) {
    using namespace std::chrono;
    const year_month_day today{year(todayYmd / 10000),
                               month(static_cast<unsigned>(todayYmd / 100 % 100)),
                               day(static_cast<unsigned>(todayYmd % 100))};
    if (!today.ok()) {
        return 0;
    }
    const year_month_day first_kept{sys_days(today) - days(7)};
    return int(first_kept.year()) * 10000 + int(unsigned(first_kept.month())) * 100 +
           int(unsigned(first_kept.day()));
}

// yyyymmdd of a text "yyyy-mm-dd" that names a day of the calendar, else -1.
long long DateOfText(std::string_view text) {
    if (text.size() != kDayLogDateLength || text[4] != '-' || text[7] != '-') {
        return -1;
    }
    int fields[3] = {0, 0, 0};
    const size_t starts[3] = {0, 5, 8};
    const size_t lengths[3] = {4, 2, 2};
    for (int f = 0; f < 3; ++f) {
        for (size_t i = starts[f]; i < starts[f] + lengths[f]; ++i) {
            if (text[i] < '0' || text[i] > '9') {
                return -1;
            }
            fields[f] = fields[f] * 10 + (text[i] - '0');
        }
    }
    using namespace std::chrono;
    const year_month_day date{year(fields[0]), month(static_cast<unsigned>(fields[1])),
                              day(static_cast<unsigned>(fields[2]))};
    if (!date.ok()) {
        return -1;
    }
    return static_cast<long long>(fields[0]) * 10000 + fields[1] * 100 + fields[2];
}

// The date of a day log's file name (a log's prefix, its date, ".log") as yyyymmdd, or -1 for
// any other name.
long long DateOfLogName(std::string_view name) {
    if (!name.ends_with(kDayLogExtension)) {
        return -1;
    }
    name.remove_suffix(kDayLogExtension.size());
    for (std::string_view prefix : kDayLogPrefixes) {
        if (name.size() == prefix.size() + kDayLogDateLength && name.starts_with(prefix)) {
            return DateOfText(name.substr(prefix.size()));
        }
    }
    return -1;
}

}  // namespace

int RemoveOldLogs(const std::string& folder, int todayYmd) {
    const int threshold = ThresholdYmd(todayYmd);
    if (threshold == 0) {
        return 0;
    }
    std::set<std::string> doomed;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const long long date = DateOfLogName(entry->d_name);
            if (date >= 0 && date < threshold) {
                doomed.insert(entry->d_name);
            }
        }
        closedir(dir);
    }
    int removed = 0;
    for (const std::string& name : doomed) {
        if (unlink((folder + "/" + name).c_str()) == 0) {
            ++removed;
        }
    }
    return removed;
}

int RemoveOldLogs() {
    const time_t now = time(nullptr);
    tm local;
    if (!localtime_r(&now, &local)) {
        return 0;
    }
    const int today = (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
    return RemoveOldLogs(CDir().LogDir, today);
}

}  // namespace qvEngine
