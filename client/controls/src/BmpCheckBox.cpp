#include "clientControls/BmpCheckBox.h"

#include <QPainter>

#include "clientControls/PngPaint.h"

namespace {
// Drops the alpha channel: the picture drawn over white, as a plain bitmap.
QPixmap Opaque(const QPixmap& picture) {
    if (picture.isNull()) {
        return picture;
    }
    QImage image(picture.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.drawPixmap(0, 0, picture);
    return QPixmap::fromImage(image);
}
}  // namespace

CBmpCheckBox::CBmpCheckBox(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setAttribute(Qt::WA_Hover);
}

void CBmpCheckBox::SetStrip(const QPixmap& strip) {
    strip_ = strip;
    update();
}

void CBmpCheckBox::SetImages(const QString& unchecked, const QString& checked) {
    png_mode_ = true;
    unchecked_ = Opaque(clientControls::LoadPng(unchecked));
    checked_ = Opaque(clientControls::LoadPng(checked));
    update();
}

int CBmpCheckBox::StateIndex() const {
    const bool on = isChecked();
    if (!isEnabled()) {
        return on ? 7 : 6;
    }
    if (pressed_) {
        return on ? 5 : 2;
    }
    if (hover_) {
        return on ? 4 : 1;
    }
    return on ? 3 : 0;
}

int CBmpCheckBox::StripCellX(int state) {
    static constexpr int kCell[8] = {0, 17, 34, 68, 85, 102, 51, 119};
    return state >= 0 && state < 8 ? kCell[state] : 0;
}

void CBmpCheckBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int state = StateIndex();
    DrawBox(painter, state);
    DrawLabel(painter, state);
}

void CBmpCheckBox::DrawBox(QPainter& painter, int state) {
    if (png_mode_) {
        const bool on = state == 3 || state == 4 || state == 5 || state == 7;
        const QPixmap& picture = on ? checked_ : unchecked_;
        if (!picture.isNull()) {
            painter.drawPixmap(QRect(0, 0, 15, 15), picture);
        }
        return;
    }
    if (!strip_.isNull()) {
        painter.drawPixmap(QRect(0, height() - 16, 17, 16), strip_,
                           QRect(StripCellX(state), 0, 17, 16));
    }
}

void CBmpCheckBox::DrawLabel(QPainter& painter, int state) {
    QColor colour = palette().color(QPalette::WindowText);
    if (!isEnabled()) {
        colour = QColor(161, 161, 146);
    } else if (state == 1 && hover_text_colour_.isValid()) {
        colour = hover_text_colour_;
    }
    painter.setPen(colour);
    painter.setFont(font());
    painter.drawText(rect().adjusted(17, 0, 0, 0), Qt::AlignCenter | Qt::TextSingleLine, text());
}

void CBmpCheckBox::enterEvent(QEnterEvent* event) {
    hover_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CBmpCheckBox::leaveEvent(QEvent* event) {
    hover_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CBmpCheckBox::mousePressEvent(QMouseEvent* event) {
    pressed_ = true;
    QAbstractButton::mousePressEvent(event);
    update();
}

void CBmpCheckBox::mouseReleaseEvent(QMouseEvent* event) {
    pressed_ = false;
    QAbstractButton::mouseReleaseEvent(event);
    update();
}

void CBmpCheckBox::focusInEvent(QFocusEvent* event) {
    focused_ = true;
    QAbstractButton::focusInEvent(event);
    update();
}

void CBmpCheckBox::focusOutEvent(QFocusEvent* event) {
    focused_ = false;
    QAbstractButton::focusOutEvent(event);
    update();
}
