#include "Prompt.h"

#include <QMessageBox>
#include <QString>

namespace netcheck {

namespace {

PromptHook& CurrentHook() {
    static PromptHook hook;
    return hook;
}

}  // namespace

PromptHook SetPromptHook(PromptHook hook) {
    PromptHook previous = std::move(CurrentHook());
    CurrentHook() = std::move(hook);
    return previous;
}

void ShowPrompt(const std::string& text, const std::string& caption) {
    if (CurrentHook()) {
        CurrentHook()(text, caption);
        return;
    }
    QMessageBox box(QMessageBox::Information, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Ok);
    box.exec();
}

}  // namespace netcheck
