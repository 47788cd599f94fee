#include "hostLib/HostLog.h"

#include <mutex>

#include "qvEngine/Log.h"

namespace hostLib {

namespace {

// Log lines come from any thread (the speed test logs too), while tests replace the sink: the sink
// is read and replaced under a lock and called outside it.
std::mutex& SinkMutex() {
    static std::mutex mutex;
    return mutex;
}

LogSink& Sink() {
    static LogSink sink;
    return sink;
}

LogSink CurrentSink() {
    std::lock_guard<std::mutex> lock(SinkMutex());
    return Sink();
}

void DefaultLine(bool error, const std::string& text) {
    qvEngine::CLog* log = qvEngine::CLog::instance();
    if (error) {
        log->Error(text);
    } else {
        log->Report(text);
    }
}

void Write(bool error, const std::string& text) {
    if (LogSink sink = CurrentSink()) {
        sink(error, text);
    } else {
        DefaultLine(error, text);
    }
}

}  // namespace

LogSink SetLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(SinkMutex());
    LogSink previous = std::move(Sink());
    Sink() = std::move(sink);
    return previous;
}

void LogReport(const std::string& text) {
    Write(false, text);
}

void LogError(const std::string& text) {
    Write(true, text);
}

void LogErrorRepeated(const std::string& kind, const std::string& text) {
    if (CurrentSink()) {
        LogError(text);  // a sink (a test, a tool) takes every line and decides itself
        return;
    }
    qvEngine::CLog::instance()->ErrorRepeated(kind, text);
}

}  // namespace hostLib
