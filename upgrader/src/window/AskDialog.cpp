#include "upgrader/AskDialog.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "DialogFrame.h"
#include "clientQt/Fonts.h"

namespace upgrader {

// Resource 107: 139 by 94 dialog units.
AskDialog::AskDialog(const std::string& title, Actions actions) : actions_(std::move(actions)) {
    setObjectName(QStringLiteral("ask"));
    FrameDialog(*this, title, false);
    const QFont dialogFont = font();
    const auto place = [&](QWidget* widget, int x, int y, int width, int height) {
        widget->setGeometry(clientQt::DialogRectToPixels(dialogFont, x, y, width, height));
    };
    setFixedSize(clientQt::DialogUnitsToPixels(dialogFont, 139, 94));

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setPixmap(UpdaterIcon().pixmap(32, 32));
    icon->setAlignment(Qt::AlignCenter);
    place(icon, 14, 14, 21, 20);
    auto* found = new QLabel(QStringLiteral("发现新版本！"), this);
    found->setObjectName(QStringLiteral("found"));
    place(found, 46, 14, 86, 10);
    auto* question = new QLabel(QStringLiteral("是否需要安装？"), this);
    question->setObjectName(QStringLiteral("question"));
    place(question, 46, 30, 86, 10);
    auto* line = new QFrame(this);
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    place(line, 7, 56, 125, 2);

    yes_ = new QPushButton(QStringLiteral("是"), this);
    yes_->setObjectName(QStringLiteral("yes"));
    yes_->setDefault(true);
    place(yes_, 20, 68, 45, 15);
    no_ = new QPushButton(QStringLiteral("否"), this);
    no_->setObjectName(QStringLiteral("no"));
    place(no_, 74, 68, 45, 15);
    connect(yes_, &QPushButton::clicked, this, [this] { actions_.Yes(); });
    connect(no_, &QPushButton::clicked, this, [this] { actions_.No(); });
}

void AskDialog::closeEvent(QCloseEvent* event) {
    // The owner ends the program (and with it the dialog) when it may.
    event->ignore();
    actions_.Close();
}

void AskDialog::reject() {
    actions_.Close();
}

}  // namespace upgrader
