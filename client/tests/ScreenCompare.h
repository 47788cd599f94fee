// Screenshots compared with reference images at a small tolerance, for the client's window tests.
// With QV_UPDATE_REFERENCES=1 the reference is written instead (look at it before committing).
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace clientTest {

// The share of pixels whose colour differs by more than a little; -1 when the sizes differ.
inline double DifferentShare(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) {
        return -1;
    }
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    long different = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q))});
            different += d > 48 ? 1 : 0;
        }
    }
    return static_cast<double>(different) / (x.width() * x.height());
}

// The relative luminance of a colour (sRGB), 0 for black to 1 for white.
inline double Luminance(QRgb colour) {
    auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) +
           0.0722 * linear(qBlue(colour));
}

inline double ContrastRatio(QRgb a, QRgb b) {
    const double x = Luminance(a);
    const double y = Luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The contrast of the text in an area of a shot: the area's most common colour is its background,
// the pixel farthest from it in luminance is the text's own colour (the core of a glyph stroke;
// the smoothed edges lie in between). 1 for an area without anything on it.
inline double TextContrast(const QImage& shot, const QRect& area) {
    const QImage image = shot.convertToFormat(QImage::Format_RGB32);
    const QRect inside = area.intersected(image.rect());
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            ++counts[image.pixel(x, y) | 0xFF000000u];
        }
    }
    if (counts.isEmpty()) {
        return 1;
    }
    QRgb background = counts.constBegin().key();
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.value() > counts.value(background)) {
            background = it.key();
        }
    }
    double best = 1;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        best = std::max(best, ContrastRatio(background, it.key()));
    }
    return best;
}

// Compares with <references>/<platform>/<name>.png; the shot is kept in the temporary folder.
inline void CompareWithReference(const QImage& shot,
                                 const QString& references,
                                 const std::string& name) {
    ASSERT_FALSE(shot.isNull());
    const QString folder = references + "/" + QGuiApplication::platformName();
    const QString path = folder + "/" + QString::fromStdString(name) + ".png";
    const char* update = std::getenv("QV_UPDATE_REFERENCES");
    if (update != nullptr && std::string(update) == "1") {
        QDir().mkpath(folder);
        ASSERT_TRUE(shot.save(path));
        return;
    }
    const QImage reference(path);
    ASSERT_FALSE(reference.isNull()) << "no reference " << path.toStdString();
    const double share = DifferentShare(shot, reference);
    const QString actual = QDir::tempPath() + "/" + QString::fromStdString(name) + "-actual.png";
    shot.save(actual);
    EXPECT_GE(share, 0) << "size " << shot.width() << "x" << shot.height() << ", see "
                        << actual.toStdString();
    EXPECT_LT(share, 0.02) << "see " << actual.toStdString();
}

}  // namespace clientTest
