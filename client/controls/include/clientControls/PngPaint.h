// Drawing of the skin pictures and the repaint through the parent that the skinned controls share.
// Pictures are PNG files named by full path; a file that cannot be loaded draws nothing. Qt keeps
// loaded pictures premultiplied, so the alpha channel is applied exactly once when drawing.
#pragma once

#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QString>

class QPainter;
class QWidget;

namespace clientControls {

// The picture at the path (a null pixmap when it cannot be loaded), through QPixmapCache while the
// cache is on. A missing file is never cached, so it is looked for again on the next paint.
QPixmap LoadPng(const QString& path);
void SetPictureCache(bool on);

// A Windows font of the skins: the family through the client's mapping, a pixel height (0: the
// default size), and a Windows weight (above Qt's range 1-1000 becomes 1000).
QFont SkinFont(const char* windowsFamily, int pixelHeight, int windowsWeight);

// The rectangle of an icon (or arrow) centred vertically in the frame, its left edge at x; empty
// when the picture is 60 pixels wide or wider.
QRect SideRect(int x, const QSize& picture, int frameHeight);

}  // namespace clientControls

// Draws the whole picture stretched into the rectangle with its alpha; nothing when it is missing.
void DrawPngFile(QPainter& painter, const QRect& rect, const QString& path);

// Repaints the parent's area under the control (and so the control), so that transparent parts of
// the control show the parent's background.
void InvalidateParentArea(QWidget* control);
