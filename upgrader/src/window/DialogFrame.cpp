#include "DialogFrame.h"

#include <QDialog>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include "clientQt/Fonts.h"

namespace upgrader {

// A white arrow pointing down on a blue disc.
QIcon UpdaterIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1E, 0x63, 0xC8));
    painter.drawEllipse(1, 1, 30, 30);
    painter.setBrush(Qt::white);
    painter.drawRect(13, 7, 6, 11);
    const QPointF head[] = {{8, 17}, {24, 17}, {16, 26}};
    painter.drawPolygon(head, 3);
    return QIcon(pixmap);
}

QFont DialogFont() {
    return clientQt::DialogFont("宋体", 9);
}

void FrameDialog(QDialog& dialog, const std::string& title, bool minimisable) {
    dialog.setWindowIcon(UpdaterIcon());
    dialog.setWindowTitle(QString::fromStdString(title));
    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint;
    if (minimisable) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    dialog.setWindowFlags(flags);
    dialog.setFont(DialogFont());
}

void ShowCentred(QWidget& widget) {
    widget.show();
    // The frame is known once the window is shown: its middle goes to the screen's.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        QRect frame = widget.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        widget.move(frame.topLeft());
    }
    widget.raise();
    widget.activateWindow();
}

}  // namespace upgrader
