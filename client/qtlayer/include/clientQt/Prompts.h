// Message boxes of the client: every text box goes through qvEngine's prompt hook, every OK/Cancel
// question through the question hook below. The program installs the boxes; tests install hooks
// that capture the texts (and answer the questions).
#pragma once

#include <functional>
#include <string>

namespace clientQt {

enum class EAnswer { kOk, kCancel };

using QuestionHook = std::function<EAnswer(const std::string& text, const std::string& caption)>;

// Makes qvEngine::ShowPrompt show a modal information box (the prompt hook) and AskQuestion a
// modal OK/Cancel box (the question hook); loads Qt's Chinese texts for the standard buttons
// ("确定", "取消").
void InstallMessageBoxes();

// Replaces the question hook; an empty hook restores the default, which answers kCancel and logs
// the question (a program without boxes never blocks). Returns the previous hook.
QuestionHook SetQuestionHook(QuestionHook hook);

// Asks through the current hook.
EAnswer AskQuestion(const std::string& text, const std::string& caption);

}  // namespace clientQt
