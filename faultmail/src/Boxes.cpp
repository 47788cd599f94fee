#include "Boxes.h"

#include <QMessageBox>

namespace faultmail {
namespace {

BoxHook& CurrentHook() {
    static BoxHook hook;
    return hook;
}

}  // namespace

BoxHook SetBoxHook(BoxHook hook) {
    BoxHook previous = std::move(CurrentHook());
    CurrentHook() = std::move(hook);
    return previous;
}

void ShowBox(const std::string& text, BoxIcon icon) {
    if (CurrentHook()) {
        CurrentHook()(text, icon);
        return;
    }
    QMessageBox box(icon == BoxIcon::kError ? QMessageBox::Critical : QMessageBox::Information,
                    QStringLiteral("faultmail"), QString::fromStdString(text), QMessageBox::Ok);
    box.exec();
}

}  // namespace faultmail
