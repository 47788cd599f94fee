#include "clientRegister/SheetRegister.h"

#include <QFrame>
#include <QPushButton>
#include <QStackedWidget>

#include "clientControls/PngStatic.h"
#include "clientRegister/PageForTypeChoose.h"
#include "clientRegister/PageRegister.h"

namespace clientRegister {
namespace {

constexpr int kWidth = 520;
constexpr int kPageHeight = 262;
constexpr int kHeight = 316;
constexpr int kButtonTop = 280;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;

}  // namespace

CSheetRegister::CSheetRegister(IRegisterBackend& backend, QWidget* parent) : QDialog(parent) {
    setFixedSize(kWidth, kHeight);
    setWindowTitle(caption_);
    pages_ = new QStackedWidget(this);
    pages_->setGeometry(0, 0, kWidth, kPageHeight);
    page1_ = new CPageForTypeChoose(backend, pages_);
    page2_ = new CPageRegister(backend, pages_);
    pages_->addWidget(page1_);
    pages_->addWidget(page2_);
    page1_->SetSheet(this);
    page2_->SetSheet(this);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(8, kPageHeight + 4, kWidth - 16, 2);

    auto button = [this](const QString& text, int x) {
        auto* b = new QPushButton(text, this);
        b->setGeometry(x, kButtonTop, kButtonWidth, kButtonHeight);
        b->setAutoDefault(false);
        return b;
    };
    back_ = button(QStringLiteral("< 上一步(&B)"), kWidth - 4 * kButtonWidth + 14);
    next_ = button(QStringLiteral("下一步(&N) >"), kWidth - 3 * kButtonWidth + 14);
    finish_ = button(QStringLiteral("注册"), kWidth - 3 * kButtonWidth + 14);
    cancel_ = button(QStringLiteral("取消"), kWidth - 2 * kButtonWidth + 36);
    back_->setObjectName(QStringLiteral("back"));
    next_->setObjectName(QStringLiteral("next"));
    finish_->setObjectName(QStringLiteral("finish"));
    cancel_->setObjectName(QStringLiteral("cancel"));
    next_->setDefault(true);
    finish_->hide();
    connect(back_, &QPushButton::clicked, this, [this] { PressBack(); });
    connect(next_, &QPushButton::clicked, this, [this] { PressNext(); });
    connect(finish_, &QPushButton::clicked, this, [this] { PressFinish(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });

    // The background picture beside page 1, over the page area's top left.
    background_ = new CPngStatic(this);
    background_->setObjectName(QStringLiteral("c%1").arg(kBackgroundId));
    background_->SetMode(CPngStatic::kBackground);
    background_->setGeometry(QRect(QPoint(0, -2), QSize(195, 208)));  // (0, -2)-(195, 206)
    background_->setAttribute(Qt::WA_TransparentForMouseEvents);
    background_->raise();

    SetActive(0);
}

CSheetRegister::~CSheetRegister() = default;

int CSheetRegister::ActiveIndex() const {
    return pages_->currentIndex();
}

void CSheetRegister::SetActive(int index) {
    if (pages_->currentIndex() == index && (index == 0 ? page1_->Active() : page2_->Active())) {
        return;
    }
    if (index == 1) {
        page1_->OnKillActive();
    } else if (page2_->Active()) {
        page2_->OnKillActive();
    }
    pages_->setCurrentIndex(index);
    if (index == 0) {
        page1_->OnSetActive();
    } else {
        page2_->OnSetActive();
    }
}

void CSheetRegister::SetWizButtons(int flags) {
    back_->setEnabled((flags & kWizBack) != 0);
    const bool finish = (flags & kWizFinish) != 0;
    next_->setVisible(!finish);
    next_->setEnabled((flags & kWizNext) != 0);
    finish_->setVisible(finish);
    finish_->setEnabled(finish);
    (finish ? finish_ : next_)->setDefault(true);
}

void CSheetRegister::PressNext() {
    if (ActiveIndex() == 0 && !next_->isHidden() && next_->isEnabled() && page1_->OnWizardNext()) {
        SetActive(1);
    }
}

void CSheetRegister::PressBack() {
    if (ActiveIndex() == 1 && back_->isEnabled()) {
        SetActive(0);
    }
}

void CSheetRegister::PressFinish() {
    if (ActiveIndex() == 1 && !finish_->isHidden() && finish_->isEnabled() &&
        page2_->OnWizardFinish()) {
        accept();
    }
}

}  // namespace clientRegister
