// The day logs: one text file per log and start day, one line per event, written at once (a
// burst of lines given to ReportLines in one write).
//
//   CLog        event log    <log folder>/2024-03-05.log
//   CSubmitLog  command log  <log folder>/SUBMIT-2024-03-05.log
//   CSyncLog    query log    <log folder>/SYNC_RATE-2024-03-05.log
//   CMarketLog  market log   <log folder>/MARKET-2024-03-05.log (emptied at each start)
//
// A line is the time of day, ": " and the text: "09:05:07: [Network] [连接建立 交易服务器]"; an
// error line has "ERROR:" right before the text. Dates and times are the server's clock read as
// UTC+8 (the system clock while no time node is registered). The file's date is fixed when the log
// is created: a process that runs past midnight keeps its first file. Text is UTF-8 with LF line
// ends; a text is cut to 1999 bytes of its GBK form and its line breaks become blanks.
//
// A text goes in as a std::string and is written as it is; the const char* forms are printf
// formats, checked by the compiler (-Wformat-security, on for every user of qvEngine, flags a
// format that is no literal and has no arguments), so a text holding '%' is never a format.
//
// Lines that a peer can make the program write at will (a dropped frame, an answer nobody waits
// for) go through ReportRepeated or ErrorRepeated with a fixed kind: a flood of one kind is held
// back to a few lines a second, and the count of what was held back is written before the next
// line of the log once the second is over (qvEngine/RepeatLimit.h).
//
// Threads: each log locks itself, so any thread may write any log. The logs are never destroyed:
// modules may write until the process ends.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <mutex>
#include <string>

#include "qvEngine/Printf.h"
#include "qvEngine/RepeatLimit.h"

namespace qvEngine {

class CDayLog {
public:
    // Creates folder when missing and opens folder + "/" + prefix + date + ".log" for appending
    // (truncated first when truncate is set). A file that cannot be opened drops every line.
    CDayLog(const std::string& prefix, bool truncate, const std::string& folder);
    virtual ~CDayLog();
    CDayLog(const CDayLog&) = delete;
    CDayLog& operator=(const CDayLog&) = delete;

    void Report(const std::string& text);
    void Report(const char* format, ...) QV_PRINTF(2, 3);
    // As Report and Error, limited by kind.
    void ReportRepeated(const std::string& kind, const std::string& text);
    void ErrorRepeated(const std::string& kind, const std::string& text);
    // Writes count texts as lines of one time of day with a single write: a writer of bursts of
    // lines (the quote decoder's market log) spares a write per line.
    void ReportLines(const std::string* texts, size_t count);

    // While disabled nothing is written.
    void Enable() { enabled_ = true; }
    void Disable() { enabled_ = false; }
    // Writers whose lines cost work to build skip the work while the log is disabled.
    bool IsEnabled() const { return enabled_; }

    const std::string& Path() const { return path_; }

protected:
    void Error(const std::string& text);
    void Error(const char* format, ...) QV_PRINTF(2, 3);
    // Closes the file; later lines are lost.
    void Close();

private:
    void WriteText(const char* marker, const std::string& text);
    void WriteFormatted(const char* marker, const char* format, va_list args);
    void WriteLine(const char* marker, const char* text, size_t len);

    void WriteRepeated(const char* marker, const std::string& kind, const std::string& text);
    // Writes the counts of lines held back in windows that are over.
    void TellHeldBack(const char* marker);

    CRepeatLimit repeats_;
    std::mutex mutex_;
    int fd_ = -1;
    std::atomic<bool> enabled_{true};
    std::string path_;
};

class CLog : public CDayLog {
public:
    static CLog* instance();
    // The event log when something has created it, else null (for writers that must not create
    // files, such as the default prompt).
    static CLog* instanceIfCreated();
    using CDayLog::Error;

protected:
    CLog();
};

class CSubmitLog : public CDayLog {
public:
    static CSubmitLog* instance();
    using CDayLog::Error;

protected:
    CSubmitLog();
};

class CSyncLog : public CDayLog {
public:
    static CSyncLog* instance();
    using CDayLog::Error;

protected:
    CSyncLog();
};

class CMarketLog : public CDayLog {
public:
    static CMarketLog* instance();
    using CDayLog::Close;

protected:
    CMarketLog();
};

}  // namespace qvEngine
