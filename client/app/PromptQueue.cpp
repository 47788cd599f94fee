#include "PromptQueue.h"

#include "qvEngine/MessageIds.h"
#include "qvEngine/Prompt.h"

namespace client {

CPromptWrap& CPromptWrap::Instance() {
    static CPromptWrap queue;
    return queue;
}

CPromptWrap::~CPromptWrap() = default;  // the base removes the registrations

int CPromptWrap::OnMessage(unsigned msg, uintptr_t, intptr_t) {
    if (msg != MSG_ERROR_PROMPT) {
        return 1;
    }
    while (!texts_.empty()) {
        const std::string text = std::move(texts_.front());
        texts_.pop_front();
        qvEngine::ShowPrompt(text, kAppTitle);
    }
    return 1;
}

void PromptCallback(const char* text) {
    const std::string copy = text != nullptr ? text : "";
    if (!copy.empty()) {
        CPromptWrap::Instance().Append(copy);
    }
    qvEngine::MessageMgr::Instance()->Post(MSG_ERROR_PROMPT, 0, 0);
}

}  // namespace client
