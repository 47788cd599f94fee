#include "qvEngine/LogCleanup.h"

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <set>

#include "qvEngine/Dir.h"

namespace qvEngine {

namespace {

constexpr size_t kDateTextLength = 10;  // "2024-03-05"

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

// The date a log's file name carries as yyyymmdd, or -1 when it is no dated log.
long long DateOfLogName(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 ||
        name.compare(dot + 1, std::string::npos, "log") != 0) {
        return -1;
    }
    std::string base = name.substr(0, dot);
    if (base.size() > kDateTextLength) {
        const size_t dash = base.find('-');
        if (dash != std::string::npos) {
            base = base.substr(dash + 1);
        }
    }
    int y, m, d;
    if (std::sscanf(base.c_str(), "%d-%d-%d", &y, &m, &d) != 3 || y < 0 || m < 0 || d < 0 ||
        y > 99999 || m > 99 || d > 99) {
        return -1;
    }
    return static_cast<long long>(y) * 10000 + m * 100 + d;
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
