#include "clientControls/PngEdit.h"

#include <QFontMetrics>
#include <QPainter>

#include "clientControls/PngPaint.h"

CPngEdit::CPngEdit(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    setAttribute(Qt::WA_Hover);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, Qt::white);
    setPalette(colours);
    setFont(clientControls::SkinFont("宋体", 13, 0xFF00));
    setTextMargins(margin_, 0, margin_, 0);
    connect(this, &QLineEdit::textChanged, this, [this] { InvalidateParentArea(this); });
}

void CPngEdit::SetImages(const QString& frame, const QString& focusFrame, const QString& icon) {
    images_[0] = frame;
    images_[1] = focusFrame;
    images_[2] = icon;
    margin_ = 60;
    const QPixmap iconPicture = clientControls::LoadPng(icon);
    const QPixmap framePicture = clientControls::LoadPng(frame);
    if (!iconPicture.isNull() && !framePicture.isNull()) {
        icon_rect_ = clientControls::SideRect(35 - iconPicture.width(), iconPicture.size(),
                                              framePicture.height());
    }
    setTextMargins(margin_, 0, margin_, 0);
}

void CPngEdit::SetupTextArea() {
    setFont(clientControls::SkinFont("宋体", 16, 0xFF00));
    const QFontMetrics metrics(font());
    const int vertical = (height() - metrics.height() - metrics.leading()) / 2;
    text_area_ = rect().adjusted(margin_, vertical, -margin_, -vertical);
    setTextMargins(margin_, vertical, margin_, vertical);
    update();
}

void CPngEdit::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        DrawPngFile(painter, rect(), images_[hover_ || focused_ ? 1 : 0]);
        if (!icon_rect_.isEmpty()) {
            DrawPngFile(painter, icon_rect_, images_[2]);
        }
    }
    QLineEdit::paintEvent(event);
}

void CPngEdit::enterEvent(QEnterEvent* event) {
    hover_ = true;
    InvalidateParentArea(this);
    QLineEdit::enterEvent(event);
}

void CPngEdit::leaveEvent(QEvent* event) {
    hover_ = false;
    InvalidateParentArea(this);
    QLineEdit::leaveEvent(event);
}

void CPngEdit::focusInEvent(QFocusEvent* event) {
    focused_ = true;
    InvalidateParentArea(this);
    QLineEdit::focusInEvent(event);
}

void CPngEdit::focusOutEvent(QFocusEvent* event) {
    focused_ = false;
    InvalidateParentArea(this);
    QLineEdit::focusOutEvent(event);
}
