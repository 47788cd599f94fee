#include "clientQt/LoopBridge.h"

#include <QSocketNotifier>

#include "qvEngine/EventLoop.h"

namespace clientQt {

LoopBridge::LoopBridge() {
    qvEngine::EventLoop& loop = qvEngine::MainLoop();
    if (!loop.IsValid()) {
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(loop.Fd(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated,
                     [] { qvEngine::MainLoop().RunReady(); });
    // Work queued before the notifier existed is delivered by the first readiness anyway: the
    // loop's descriptor stays readable while anything waits.
}

LoopBridge::~LoopBridge() = default;

bool LoopBridge::IsValid() const {
    return notifier_ != nullptr;
}

}  // namespace clientQt
