#include "upgrader/Prompt.h"

#include <QMessageBox>
#include <QString>

namespace upgrader {
namespace {

PromptHook& CurrentPromptHook() {
    static PromptHook hook;
    return hook;
}

}  // namespace

PromptHook SetPromptHook(PromptHook hook) {
    PromptHook previous = std::move(CurrentPromptHook());
    CurrentPromptHook() = std::move(hook);
    return previous;
}

void ShowPrompt(const std::string& text, const std::string& caption) {
    if (CurrentPromptHook()) {
        CurrentPromptHook()(text, caption);
        return;
    }
    QMessageBox box(QMessageBox::Information, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

}  // namespace upgrader
