#include "clientControls/PngComboBox.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "clientControls/ListContainer.h"
#include "clientControls/PngPaint.h"

namespace {
enum Image {
    kFrame,
    kFocusFrame,
    kIcon,
    kArrowNormal,
    kArrowHover,
    kArrowPressed,
    kHead,
    kBody,
    kTail,
    kUpNormal,
    kUpPressed,
    kUpHover,
    kImageCount
};
}  // namespace

CPngComboBox* CPngComboBox::Create(const QRect& rect, QWidget* parent, const QStringList& images) {
    if (images.size() != kImageCount) {
        return nullptr;
    }
    const QPixmap icon = clientControls::LoadPng(images[kIcon]);
    const QPixmap frame = clientControls::LoadPng(images[kFrame]);
    const QPixmap arrow = clientControls::LoadPng(images[kArrowNormal]);
    if (icon.isNull() || frame.isNull() || arrow.isNull()) {
        return nullptr;
    }
    auto* combo = new CPngComboBox(parent, images);
    combo->icon_rect_ = clientControls::SideRect(35 - icon.width(), icon.size(), frame.height());
    combo->arrow_rect_ =
        clientControls::SideRect(frame.width() - 35 - arrow.width(), arrow.size(), frame.height());
    combo->setGeometry(rect);
    combo->show();
    return combo;
}

CPngComboBox::CPngComboBox(QWidget* parent, const QStringList& images)
    : QWidget(parent), images_(images), margin_(60) {
    setObjectName("PNGCOMBOBOX");
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setFont(clientControls::SkinFont("微软雅黑", 0, 16));
}

CPngComboBox::~CPngComboBox() {
    delete drop_down_;
}

int CPngComboBox::AddString(const QString& text) {
    if (drop_down_ == nullptr) {
        const QPixmap head = clientControls::LoadPng(images_[kHead]);
        if (head.isNull()) {
            return -1;
        }
        drop_down_ =
            CListContainer::Create({images_[kHead], images_[kBody], images_[kTail],
                                    images_[kUpNormal], images_[kUpHover], images_[kUpPressed]},
                                   QRect(QPoint(0, 0), head.size()), this);
        if (drop_down_ == nullptr) {
            return -1;
        }
    }
    return drop_down_->AddString(text);
}

void CPngComboBox::SetCurSel(int i) {
    if (drop_down_ != nullptr) {
        text_ = drop_down_->GetItemText(i);
    }
}

void CPngComboBox::SetWindowText(const QString& text) {
    if (text != text_) {
        text_ = text;
        InvalidateParentArea(this);
    }
}

void CPngComboBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool lit = hover_ || focused_;
    DrawPngFile(painter, rect(), images_[lit ? kFocusFrame : kFrame]);
    DrawPngFile(painter, icon_rect_, images_[kIcon]);
    const int arrow = !lit ? kArrowNormal : (pressed_ ? kArrowPressed : kArrowHover);
    DrawPngFile(painter, arrow_rect_, images_[arrow]);
    const QFontMetrics metrics(font());
    const int top = (height() - metrics.leading() - metrics.height()) / 2;
    painter.setPen(Qt::black);
    painter.drawText(QRect(margin_, top, width() - 2 * margin_, metrics.height()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text_);
}

void CPngComboBox::enterEvent(QEnterEvent* event) {
    hover_ = true;
    InvalidateParentArea(this);
    QWidget::enterEvent(event);
}

void CPngComboBox::leaveEvent(QEvent* event) {
    hover_ = false;
    if (drop_down_ == nullptr || !drop_down_->isVisible()) {
        InvalidateParentArea(this);
    }
    QWidget::leaveEvent(event);
}

void CPngComboBox::focusInEvent(QFocusEvent* event) {
    focused_ = true;
    InvalidateParentArea(this);
    QWidget::focusInEvent(event);
}

void CPngComboBox::focusOutEvent(QFocusEvent* event) {
    focused_ = false;
    pressed_ = false;
    InvalidateParentArea(this);
    QWidget::focusOutEvent(event);
}

void CPngComboBox::mousePressEvent(QMouseEvent* event) {
    pressed_ = true;
    event->accept();
}

void CPngComboBox::mouseReleaseEvent(QMouseEvent* event) {
    pressed_ = false;
    event->accept();
    if (drop_down_ == nullptr) {
        return;
    }
    if (drop_down_->isVisible()) {
        drop_down_->hide();
        return;
    }
    drop_down_->move(mapToGlobal(QPoint(40, 0)));
    drop_down_->show();
    drop_down_->List()->setFocus();
}
