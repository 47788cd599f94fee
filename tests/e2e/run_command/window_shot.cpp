// Grabs one X window into a PNG and compares it with a reference at the client tests' tolerance,
// then measures the contrast of the texts in the given areas (window coordinates).
//   window_shot <window id> <actual.png> <reference.png> [<name>=<x>,<y>,<w>,<h> ...]
// A window not painted yet is grabbed again until it matches or 20 seconds have passed. Exit 0
// when they match (or, with QV_UPDATE_REFERENCES=1, once the reference is written) and every
// area's text reaches 4.5:1, 1 when they differ, 2 when the window cannot be grabbed, 3 when a
// text is below 4.5:1.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ScreenCompare.h"

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc < 4) {
        std::fprintf(
            stderr,
            "usage: window_shot <window id> <actual.png> <reference.png> [name=x,y,w,h ...]\n");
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
    bool readable = true;
    for (int i = 4; i < argc; ++i) {
        const QString area = QString::fromLocal8Bit(argv[i]);
        const QStringList parts = area.section('=', 1).split(',');
        if (parts.size() != 4) {
            std::fprintf(stderr, "window_shot: bad area %s\n", argv[i]);
            return 2;
        }
        const QRect rect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
        const double contrast = clientTest::TextContrast(shot, rect);
        std::printf("%s: text %s contrast %.2f:1\n", argv[2],
                    area.section('=', 0, 0).toLocal8Bit().constData(), contrast);
        readable = readable && contrast >= 4.5;
    }
    if (updating) {
        const QString path = QString::fromLocal8Bit(argv[3]);
        QDir().mkpath(QFileInfo(path).absolutePath());
        return !shot.save(path) ? 2 : (readable ? 0 : 3);
    }
    std::printf("%s: %.4f of the pixels differ (-1: other size)\n", argv[2], share);
    if (!(share >= 0 && share < 0.02)) {
        return 1;
    }
    return readable ? 0 : 3;
}
