// Mouse events sent to a widget as a person's pointer would bring them.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace upgraderTest {

inline void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& point) {
    const bool left = type != QEvent::MouseMove;
    QMouseEvent event(type, QPointF(point), QPointF(widget->mapToGlobal(point)),
                      left ? Qt::LeftButton : Qt::NoButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A press and release at the point.
inline void Click(QWidget* widget, const QPoint& point) {
    SendMouse(widget, QEvent::MouseButtonPress, point);
    SendMouse(widget, QEvent::MouseButtonRelease, point);
}

}  // namespace upgraderTest
