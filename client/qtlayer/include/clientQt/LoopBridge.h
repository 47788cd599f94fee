// Runs the main thread's event loop from Qt's: one QSocketNotifier watches the loop's descriptor
// and delivers what is ready whenever it becomes readable, so Qt's own loops (the program's and
// every modal dialog's) also serve the links, the posted messages and the timers.
#pragma once

#include <memory>

class QSocketNotifier;

namespace clientQt {

class LoopBridge {
public:
    // Watches qvEngine::MainLoop(); call it on the main thread after QApplication exists.
    LoopBridge();
    ~LoopBridge();
    LoopBridge(const LoopBridge&) = delete;
    LoopBridge& operator=(const LoopBridge&) = delete;

    // False when the engine loop has no descriptor to watch.
    bool IsValid() const;

private:
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace clientQt
