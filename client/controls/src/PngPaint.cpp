#include "clientControls/PngPaint.h"

#include <QPainter>
#include <QPixmapCache>
#include <QWidget>

#include <algorithm>

#include "clientQt/Fonts.h"

namespace clientControls {
namespace {
bool g_cache = true;
}  // namespace

QPixmap LoadPng(const QString& path) {
    QPixmap picture;
    if (g_cache && QPixmapCache::find(path, &picture)) {
        return picture;
    }
    if (!picture.load(path)) {
        return QPixmap();
    }
    if (g_cache) {
        QPixmapCache::insert(path, picture);
    }
    return picture;
}

void SetPictureCache(bool on) {
    g_cache = on;
    if (!on) {
        QPixmapCache::clear();
    }
}

QFont SkinFont(const char* windowsFamily, int pixelHeight, int windowsWeight) {
    QFont font(clientQt::MapFontFamily(windowsFamily));
    if (pixelHeight > 0) {
        font.setPixelSize(pixelHeight);
    }
    font.setWeight(static_cast<QFont::Weight>(std::clamp(windowsWeight, 1, 1000)));
    return font;
}

QRect SideRect(int x, const QSize& picture, int frameHeight) {
    if (picture.width() >= 60) {
        return QRect();
    }
    return QRect(x, frameHeight / 2 - picture.height() / 2, picture.width(), picture.height());
}

}  // namespace clientControls

void DrawPngFile(QPainter& painter, const QRect& rect, const QString& path) {
    const QPixmap picture = clientControls::LoadPng(path);
    if (!picture.isNull()) {
        painter.drawPixmap(rect, picture);
    }
}

void InvalidateParentArea(QWidget* control) {
    QWidget* parent = control->parentWidget();
    if (parent == nullptr || control->isWindow()) {
        control->update();
        return;
    }
    parent->update(control->geometry());
}
