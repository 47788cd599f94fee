#include "clientControls/PngButton.h"

#include <QPainter>

#include "clientControls/PngPaint.h"

CPngButton::CPngButton(QWidget* parent) : QAbstractButton(parent) {
    setAttribute(Qt::WA_Hover);
}

void CPngButton::SetImages(const QString& normal,
                           const QString& hover,
                           const QString& pressed,
                           const QString& disabled) {
    images_[0] = normal;
    images_[1] = hover;
    images_[2] = pressed;
    images_[3] = disabled;
    update();
}

const QString& CPngButton::CurrentImage() const {
    if (!isEnabled()) {
        return images_[3];
    }
    if (pressed_) {
        return images_[2];
    }
    return hover_ ? images_[1] : images_[0];
}

void CPngButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawPngFile(painter, rect(), CurrentImage());
}

void CPngButton::enterEvent(QEnterEvent* event) {
    hover_ = true;
    InvalidateParentArea(this);
    QAbstractButton::enterEvent(event);
}

void CPngButton::leaveEvent(QEvent* event) {
    hover_ = false;
    pressed_ = false;
    InvalidateParentArea(this);
    QAbstractButton::leaveEvent(event);
}

void CPngButton::mousePressEvent(QMouseEvent* event) {
    pressed_ = true;
    InvalidateParentArea(this);
    QAbstractButton::mousePressEvent(event);
}

void CPngButton::mouseReleaseEvent(QMouseEvent* event) {
    pressed_ = false;
    InvalidateParentArea(this);
    QAbstractButton::mouseReleaseEvent(event);
}

void CPngButton::focusOutEvent(QFocusEvent* event) {
    QAbstractButton::focusOutEvent(event);
    InvalidateParentArea(this);
}
