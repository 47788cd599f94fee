// The worker's way to the dialog: each call is queued to the dialog's thread and the worker waits
// until it ran, like a SendMessage. Stop() wakes every waiting call (and the worker's probe and
// trace through the stop signal), so the dialog thread can join the worker without ever waiting on
// a call that only it could run.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "Diagnosis.h"
#include "StopSignal.h"

class QObject;

namespace netcheck {

class CheckStop {
public:
    // Sets the stop flag, wakes waiting calls and the stop signal. Dialog thread.
    void Stop();
    bool Stopped() const;
    const StopSignal& Signal() const { return signal_; }

    // Runs fn on context's thread and waits until it ran; false when the stop came first (fn then
    // never runs).
    bool Call(QObject* context, std::function<void()> fn);

private:
    mutable std::mutex mutex_;
    std::condition_variable done_;
    bool stopped_ = false;  // guarded by mutex_
    StopSignal signal_;
};

class DialogSink : public IDiagnosisSink {
public:
    using ResultFn = std::function<void(int code, const std::string& text)>;
    using PromptFn = std::function<void(const std::string& text)>;

    DialogSink(QObject* context, std::shared_ptr<CheckStop> stop, ResultFn result, PromptFn prompt);

    bool Report(int code, const std::string& text) override;
    bool Prompt(const std::string& text) override;

private:
    QObject* context_;
    std::shared_ptr<CheckStop> stop_;
    ResultFn result_;
    PromptFn prompt_;
};

}  // namespace netcheck
