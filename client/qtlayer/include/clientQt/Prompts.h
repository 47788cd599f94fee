// Message boxes of the client: every text box goes through qvEngine's prompt hook, every OK/Cancel
// question through the question hook below, every file-open dialog through the file hook. The
// program installs the boxes; tests install hooks that capture the texts (and answer the questions,
// and name the files).
#pragma once

#include <functional>
#include <string>

class QWidget;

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

// A file to open, chosen with a filter of Windows' form ("Name (*.a;*.b)|*.a;*.b||"): its path
// (UTF-8), empty when none was chosen.
using OpenFileHook = std::function<std::string(const std::string& filter)>;

// Replaces the file hook; an empty hook restores the default, a modal file dialog of Qt's. Returns
// the previous hook.
OpenFileHook SetOpenFileHook(OpenFileHook hook);

std::string ChooseOpenFile(QWidget* parent, const std::string& filter);

}  // namespace clientQt
