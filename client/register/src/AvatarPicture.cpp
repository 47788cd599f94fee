#include "AvatarPicture.h"

#include <QPainter>

#include "clientControls/PngStatic.h"

namespace clientRegister {

AvatarPicture::AvatarPicture(QWidget* parent) : QWidget(parent), tile_(new CPngStatic(this)) {
    tile_->SetMode(CPngStatic::kAvatar);
    tile_->SetAvatarIndex(0);
    // The page follows the pointer over the picture.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    tile_->setAttribute(Qt::WA_TransparentForMouseEvents);
    PlaceTile();
}

void AvatarPicture::SetFramed(bool framed) {
    if (framed == framed_) {
        return;
    }
    framed_ = framed;
    PlaceTile();
    // Only the border strips change.
    const int w = width();
    const int h = height();
    update(QRect(0, 0, w, kFrameWidth));
    update(QRect(0, h - kFrameWidth, w, kFrameWidth));
    update(QRect(0, 0, kFrameWidth, h));
    update(QRect(w - kFrameWidth, 0, kFrameWidth, h));
}

void AvatarPicture::SetAvatarIndex(int index) {
    index_ = index;
    tile_->SetAvatarIndex(index);
    tile_->repaint();
}

void AvatarPicture::PlaceTile() {
    const int inset = framed_ ? kFrameWidth : 0;
    tile_->setGeometry(rect().adjusted(inset, inset, -inset, -inset));
}

void AvatarPicture::resizeEvent(QResizeEvent*) {
    PlaceTile();
}

void AvatarPicture::paintEvent(QPaintEvent*) {
    if (!framed_) {
        return;
    }
    // A raised dialog frame: light outer edge, face, dark inner edge.
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(r, QColor(240, 240, 240));
    painter.setPen(QColor(255, 255, 255));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(QColor(105, 105, 105));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

}  // namespace clientRegister
