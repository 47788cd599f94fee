// The queue that turns the trading library's error texts into message boxes: PromptCallback keeps
// the text and posts 1654; the queue shows every waiting text, oldest first, when 1654 arrives.
// Texts that come while a box is open are shown by the same loop after it.
#pragma once

#include <deque>
#include <string>

#include "qvEngine/MessageMgr.h"

namespace client {

class CPromptWrap : public qvEngine::MsgObserver {
public:
    static CPromptWrap& Instance();

    ~CPromptWrap() override;
    int OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;

    void Append(const std::string& text) { texts_.push_back(text); }
    size_t Waiting() const { return texts_.size(); }

private:
    std::deque<std::string> texts_;
};

// The client's error-prompt callback: queues a non-empty text and posts 1654 (also for an empty
// text).
void PromptCallback(const char* text);

// The caption of the client's boxes.
inline constexpr const char kAppTitle[] = "提示";

}  // namespace client
