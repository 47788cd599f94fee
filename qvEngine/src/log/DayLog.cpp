#include "qvEngine/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

#include "FileWrite.h"
#include "LogClock.h"
#include "LogNames.h"
#include "LogText.h"
#include "qvEngine/Dir.h"
#include "qvEngine/NoDestructor.h"
#include "qvEngine/PrivateFiles.h"

namespace qvEngine {

namespace {

std::string DatedFileName(const std::string& prefix) {
    const SLogTime t = LogClockNow();
    char date[48];
    std::snprintf(date, sizeof(date), kDayLogDateFormat, t.Year, t.Month, t.Day);
    return prefix + date + std::string(kDayLogExtension);
}

std::string LogFolder() {
    return CDir().LogDir;
}

// The singletons are built in never-destroyed storage: the derived class only opens the
// protected constructor to it.
template <typename Log>
Log* MakeLog() {
    struct Made : Log {};
    static NoDestructor<Made> log;
    return log.get();
}

std::atomic<CLog*> g_event_log{nullptr};

}  // namespace

CDayLog::CDayLog(const std::string& prefix, bool truncate, const std::string& folder)
    : path_(folder + "/" + DatedFileName(prefix)) {
    MakePrivateFolders(folder);
    fd_ = OpenPrivateFile(path_, O_WRONLY | O_CREAT | O_APPEND | (truncate ? O_TRUNC : 0));
}

CDayLog::~CDayLog() {
    Close();
}

void CDayLog::Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

void CDayLog::Report(const std::string& text) {
    WriteText("", text);
}

void CDayLog::Report(const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteFormatted("", format, args);
    va_end(args);
}

void CDayLog::ReportLines(const std::string* texts, size_t count) {
    if (!enabled_ || texts == nullptr || count == 0) {
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ < 0) {
        return;
    }
    char stamp[32];
    const size_t stampSize = WriteTimeStamp(stamp);
    std::string block;
    block.reserve(count * (stampSize + 96));
    char clean[kLogTextBuffer];
    for (size_t i = 0; i < count; ++i) {
        block.append(stamp, stampSize);
        block.append(clean, CleanLogText(texts[i].data(), texts[i].size(), clean));
        block.push_back('\n');
    }
    WriteAll(fd_, block.data(), block.size());
}

void CDayLog::Error(const std::string& text) {
    WriteText("ERROR:", text);
}

void CDayLog::Error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteFormatted("ERROR:", format, args);
    va_end(args);
}

void CDayLog::ReportRepeated(const std::string& kind, const std::string& text) {
    WriteRepeated("", kind, text);
}

void CDayLog::ErrorRepeated(const std::string& kind, const std::string& text) {
    WriteRepeated("ERROR:", kind, text);
}

void CDayLog::WriteRepeated(const char* marker, const std::string& kind, const std::string& text) {
    if (!enabled_) {
        return;
    }
    const CRepeatLimit::STake take = repeats_.Take(kind, CRepeatLimit::NowMs());
    if (take.HeldBack > 0) {
        WriteText(marker, CRepeatLimit::HeldBackText(kind, take.HeldBack));
    }
    if (take.Write) {
        WriteText(marker, text);
    }
}

void CDayLog::TellHeldBack(const char* marker) {
    for (const auto& [kind, count] : repeats_.TakeOverdue(CRepeatLimit::NowMs())) {
        char clean[kLogTextBuffer];
        const std::string note = CRepeatLimit::HeldBackText(kind, count);
        WriteLine(marker, clean, CleanLogText(note.data(), note.size(), clean));
    }
}

void CDayLog::WriteText(const char* marker, const std::string& text) {
    if (!enabled_) {
        return;
    }
    TellHeldBack(marker);
    char clean[kLogTextBuffer];
    WriteLine(marker, clean, CleanLogText(text.data(), text.size(), clean));
}

void CDayLog::WriteFormatted(const char* marker, const char* format, va_list args) {
    if (!enabled_) {
        return;
    }
    TellHeldBack(marker);
    char text[kLogTextBuffer];
    WriteLine(marker, text, FormatLogText(text, format, args));
}

void CDayLog::WriteLine(const char* marker, const char* text, size_t len) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (fd_ >= 0) {
        // The time is read under the lock, so that lines of concurrent writers stay in time order.
        WriteLogLine(fd_, marker, text, len);
    }
}

CLog::CLog() : CDayLog(kEventLogPrefix, false, LogFolder()) {}
CSubmitLog::CSubmitLog() : CDayLog(kSubmitLogPrefix, false, LogFolder()) {}
CSyncLog::CSyncLog() : CDayLog(kSyncLogPrefix, false, LogFolder()) {}
CMarketLog::CMarketLog() : CDayLog(kMarketLogPrefix, true, LogFolder()) {}

CLog* CLog::instance() {
    static CLog* const log = [] {
        CLog* made = MakeLog<CLog>();
        g_event_log.store(made);
        return made;
    }();
    return log;
}

CLog* CLog::instanceIfCreated() {
    return g_event_log.load();
}

CSubmitLog* CSubmitLog::instance() {
    static CSubmitLog* const log = MakeLog<CSubmitLog>();
    return log;
}

CSyncLog* CSyncLog::instance() {
    static CSyncLog* const log = MakeLog<CSyncLog>();
    return log;
}

CMarketLog* CMarketLog::instance() {
    static CMarketLog* const log = MakeLog<CMarketLog>();
    return log;
}

}  // namespace qvEngine
