#include "DialogSink.h"

#include <QMetaObject>
#include <QObject>

namespace netcheck {

void CheckStop::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
    }
    done_.notify_all();
    signal_.Stop();
}

bool CheckStop::Stopped() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stopped_;
}

bool CheckStop::Call(QObject* context, std::function<void()> fn) {
    auto ran = std::make_shared<bool>(false);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopped_) {
            return false;
        }
    }
    // The queued call holds this object only through the shared pointer the dialog keeps, and
    // Qt drops the call when the dialog is gone.
    QMetaObject::invokeMethod(
        context,
        [this, ran, fn = std::move(fn)] {
            if (Stopped()) {
                return;
            }
            fn();
            {
                std::lock_guard<std::mutex> lock(mutex_);
                *ran = true;
            }
            done_.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return *ran || stopped_; });
    return *ran;
}

DialogSink::DialogSink(QObject* context,
                       std::shared_ptr<CheckStop> stop,
                       ResultFn result,
                       PromptFn prompt)
    : context_(context),
      stop_(std::move(stop)),
      result_(std::move(result)),
      prompt_(std::move(prompt)) {}

bool DialogSink::Report(int code, const std::string& text) {
    return stop_->Call(context_, [this, code, text] { result_(code, text); });
}

bool DialogSink::Prompt(const std::string& text) {
    return stop_->Call(context_, [this, text] { prompt_(text); });
}

}  // namespace netcheck
