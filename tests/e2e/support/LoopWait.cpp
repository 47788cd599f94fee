#include "LoopWait.h"

#include "qvEngine/EventLoop.h"

namespace qvsim {

bool RunLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    qvEngine::EventLoop& loop = qvEngine::MainLoop();
    const qvEngine::EventLoop::TimerId poll = loop.AddTimer(std::chrono::milliseconds(10), [] {});
    const bool result = loop.RunUntil(done, timeout);
    loop.CancelTimer(poll);
    return result;
}

}  // namespace qvsim
