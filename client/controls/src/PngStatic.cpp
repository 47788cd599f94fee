#include "clientControls/PngStatic.h"

#include <QPainter>

#include "clientControls/PngPaint.h"
#include "qvEngine/ProgramFolder.h"

CPngStatic::CPngStatic(QWidget* parent) : QWidget(parent) {}

void CPngStatic::SetMode(int mode) {
    mode_ = mode;
    update();
}

void CPngStatic::SetAvatarIndex(int index) {
    index_ = index;
    update();
}

QString CPngStatic::ImagePath() const {
    const QString folder = QString::fromStdString(qvEngine::ProgramFolder());
    return folder + (mode_ == kAvatar ? QStringLiteral("/skin/Common/头像选择.png")
                                      : QStringLiteral("/skin/Common/向导背景.png"));
}

QRect CPngStatic::SourceRect(const QSize& picture) const {
    if (mode_ != kAvatar) {
        return QRect(QPoint(0, 0), picture);
    }
    return QRect(78 * (index_ % 8), 78 * (index_ / 8), 78, 78);
}

void CPngStatic::paintEvent(QPaintEvent*) {
    const QPixmap picture = clientControls::LoadPng(ImagePath());
    if (picture.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.drawPixmap(rect(), picture, SourceRect(picture.size()));
}
