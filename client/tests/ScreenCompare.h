// Screenshots compared with reference images at a small tolerance, for the client's window tests.
// With QV_UPDATE_REFERENCES=1 the reference is written instead (look at it before committing).
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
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
