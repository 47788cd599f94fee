// Grabs one X window into a PNG and compares it with a reference at the client tests' tolerance.
//   window_shot <window id> <actual.png> <reference.png>
// Exit 0 when they match (or, with QV_UPDATE_REFERENCES=1, once the reference is written), 1 when
// they differ, 2 when the window cannot be grabbed.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ScreenCompare.h"

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: window_shot <window id> <actual.png> <reference.png>\n");
        return 2;
    }
    const WId window = static_cast<WId>(std::strtoull(argv[1], nullptr, 0));
    QScreen* screen = QGuiApplication::primaryScreen();
    const QImage shot = screen != nullptr ? screen->grabWindow(window).toImage() : QImage();
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "window_shot: cannot grab window %s\n", argv[1]);
        return 2;
    }
    const char* update = std::getenv("QV_UPDATE_REFERENCES");
    if (update != nullptr && std::string(update) == "1") {
        const QString reference = QString::fromLocal8Bit(argv[3]);
        QDir().mkpath(QFileInfo(reference).absolutePath());
        return shot.save(reference) ? 0 : 2;
    }
    const double share = clientTest::DifferentShare(shot, QImage(QString::fromLocal8Bit(argv[3])));
    std::printf("%s: %.4f of the pixels differ (-1: other size)\n", argv[2], share);
    return share >= 0 && share < 0.02 ? 0 : 1;
}
