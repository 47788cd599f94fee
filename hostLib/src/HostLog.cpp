#include "hostLib/HostLog.h"

#include "qvEngine/Log.h"

namespace hostLib {

namespace {

LogSink& Sink() {
    static LogSink sink;
    return sink;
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
    if (Sink()) {
        Sink()(error, text);
    } else {
        DefaultLine(error, text);
    }
}

}  // namespace

LogSink SetLogSink(LogSink sink) {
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

}  // namespace hostLib
