// Grabs one X window into a PNG and compares it with a reference at the client tests' tolerance.
//   window_shot <window id> <actual.png> <reference.png>
// A window not painted yet is grabbed again until it matches or 20 seconds have passed. Exit 0
// when they match (or, with QV_UPDATE_REFERENCES=1, once the reference is written), 1 when
// they differ, 2 when the window cannot be grabbed.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <chrono>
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
    const char* update = std::getenv("QV_UPDATE_REFERENCES");
    const bool updating = update != nullptr && std::string(update) == "1";
    const QImage reference(QString::fromLocal8Bit(argv[3]));
    // A window just mapped may not be painted yet on a busy machine (a black grab): grab again
    // until it matches, within a generous limit, and keep the last grab.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    QImage shot;
    double share = -1;
    for (;;) {
        shot = screen != nullptr ? screen->grabWindow(window).toImage() : QImage();
        if (shot.isNull()) {
            break;
        }
        share = clientTest::DifferentShare(shot, reference);
        if (updating || (share >= 0 && share < 0.02) || std::chrono::steady_clock::now() > giveUp) {
            break;
        }
        QThread::msleep(200);
    }
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "window_shot: cannot grab window %s\n", argv[1]);
        return 2;
    }
    if (updating) {
        const QString path = QString::fromLocal8Bit(argv[3]);
        QDir().mkpath(QFileInfo(path).absolutePath());
        return shot.save(path) ? 0 : 2;
    }
    std::printf("%s: %.4f of the pixels differ (-1: other size)\n", argv[2], share);
    return share >= 0 && share < 0.02 ? 0 : 1;
}
