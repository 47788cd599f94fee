// Shared by the controls' tests: skin paths, a dialog painting the log-in background, synthetic
// enter/leave, press/release and focus events, and screenshots compared with references.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "ScreenCompare.h"
#include "clientControls/PngPaint.h"
#include "qvEngine/ProgramFolder.h"

namespace controlsTest {

inline QString Skin(const QString& name) {
    return QString::fromStdString(qvEngine::ProgramFolder()) + "/skin/" + name;
}
inline QString Qpz(const QString& name) {
    return Skin("QPZ/" + name);
}

// A dialog that paints the log-in background under its controls.
class Dialog : public QWidget {
public:
    Dialog(int width, int height) {
        resize(width, height);
        setAttribute(Qt::WA_DontShowOnScreen);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        DrawPngFile(painter, rect(), Qpz("BG.png"));
    }
};

inline void Enter(QWidget* w) {
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(w, &event);
}
inline void Leave(QWidget* w) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(w, &event);
}
inline void Mouse(QWidget* w, QEvent::Type type, QPoint at = QPoint(2, 2)) {
    QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}
inline void Focus(QWidget* w, bool in) {
    QFocusEvent event(in ? QEvent::FocusIn : QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(w, &event);
}

using clientTest::DifferentShare;

inline void CompareWithReference(const QImage& shot, const std::string& name) {
    clientTest::CompareWithReference(shot, QStringLiteral(CONTROLS_REFERENCES), name);
}

inline QStringList ComboImages() {
    return {Qpz("输入框.png"),
            Qpz("输入框高亮.png"),
            Qpz("icon-模式.png"),
            Qpz("下三角.png"),
            Qpz("下三角划过.png"),
            Qpz("下三角按下.png"),
            Qpz("登录模式展开底版head.png"),
            Qpz("登录模式展开底版body.png"),
            Qpz("登录模式展开底版tail.png"),
            Qpz("上三角.png"),
            Qpz("上三角按下.png"),
            Qpz("上三角划过.png")};
}

inline QImage Shot(QWidget* w) {
    return w->grab().toImage();
}

}  // namespace controlsTest
