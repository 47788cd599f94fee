#include "clientQt/Prompts.h"

#include <QMessageBox>
#include <QString>

#include "qvEngine/Log.h"
#include "qvEngine/Prompt.h"

namespace clientQt {
namespace {

QuestionHook& CurrentQuestionHook() {
    static QuestionHook hook;
    return hook;
}

void ShowInformationBox(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::Information, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Ok);
    box.exec();
}

EAnswer AskWithBox(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::Question, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Ok | QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok ? EAnswer::kOk : EAnswer::kCancel;
}

}  // namespace

void InstallMessageBoxes() {
    qvEngine::SetPromptHook(ShowInformationBox);
    SetQuestionHook(AskWithBox);
}

QuestionHook SetQuestionHook(QuestionHook hook) {
    QuestionHook previous = std::move(CurrentQuestionHook());
    CurrentQuestionHook() = std::move(hook);
    return previous;
}

EAnswer AskQuestion(const std::string& text, const std::string& caption) {
    const QuestionHook& hook = CurrentQuestionHook();
    if (hook) {
        return hook(text, caption);
    }
    qvEngine::CLog::instance()->Report("[Prompt ] [%s] [%s] [取消]", caption.c_str(), text.c_str());
    return EAnswer::kCancel;
}

}  // namespace clientQt
