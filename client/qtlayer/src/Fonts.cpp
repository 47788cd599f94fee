#include "clientQt/Fonts.h"

#include <QFontMetrics>

namespace clientQt {

QString MapFontFamily(const std::string& windowsFamily) {
    if (windowsFamily == "宋体" || windowsFamily == "隶书") {
        return QStringLiteral("Noto Serif CJK SC");
    }
    if (windowsFamily == "微软雅黑" || windowsFamily == "MS Shell Dlg") {
        return QStringLiteral("Noto Sans CJK SC");
    }
    if (windowsFamily == "Fixedsys") {
        return QStringLiteral("Noto Sans Mono CJK SC");
    }
    return QString::fromStdString(windowsFamily);
}

QFont DialogFont(const std::string& windowsFamily, int pointSize) {
    QFont font(MapFontFamily(windowsFamily));
    font.setPointSize(pointSize);
    return font;
}

QSize DialogBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int advance = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return QSize((advance / 26 + 1) / 2, metrics.height());
}

QSize DialogUnitsToPixels(const QFont& font, int x, int y) {
    const QSize base = DialogBaseUnits(font);
    return QSize(x * base.width() / 4, y * base.height() / 8);
}

QRect DialogRectToPixels(const QFont& font, int x, int y, int width, int height) {
    const QSize topLeft = DialogUnitsToPixels(font, x, y);
    const QSize size = DialogUnitsToPixels(font, width, height);
    return QRect(topLeft.width(), topLeft.height(), size.width(), size.height());
}

}  // namespace clientQt
