// The dialog fonts and dialog units of the client. Dialog resources name Windows fonts; they map to
// the Noto CJK families:
//   "宋体", "隶书" -> "Noto Serif CJK SC" (no clerical script is installed: the wizard's bold title
//   keeps a brush-like serif); "微软雅黑", "MS Shell Dlg" -> "Noto Sans CJK SC";
//   "Fixedsys" -> "Noto Sans Mono CJK SC"; any other name stays as it is.
// A dialog unit becomes pixels through the mapped font's average character width (the advance of
// "A".."Z" and "a".."z" over 52, rounded) and its height: x * width / 4, y * height / 8.
#pragma once

#include <string>

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

namespace clientQt {

QString MapFontFamily(const std::string& windowsFamily);

// The mapped font at the given point size.
QFont DialogFont(const std::string& windowsFamily, int pointSize);

// The base units of a font: average character width and height in pixels.
QSize DialogBaseUnits(const QFont& font);

// Dialog units to pixels for a font.
QSize DialogUnitsToPixels(const QFont& font, int x, int y);
QRect DialogRectToPixels(const QFont& font, int x, int y, int width, int height);

}  // namespace clientQt
