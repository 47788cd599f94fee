// What the wizard's pages share: the caption of their message boxes and their plain controls,
// named "c<id>" as the dialog resources number them.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QRect>
#include <QString>

#include <string>

#include "qvEngine/session/FeedbackParam.h"

namespace clientRegister {

inline constexpr char kPromptCaption[] = "提示";

// A text; id 0 leaves it unnamed.
inline QLabel* PageLabel(QWidget* parent, int id, const QString& text, const QRect& rect) {
    auto* label = new QLabel(text, parent);
    if (id != 0) {
        label->setObjectName(QStringLiteral("c%1").arg(id));
    }
    label->setGeometry(rect);
    return label;
}

inline QLineEdit* PageEdit(QWidget* parent, int id, const QRect& rect) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("c%1").arg(id));
    edit->setGeometry(rect);
    return edit;
}

// Hands an answer's error flag and text to handler once the node's call has returned (the message
// boxes the pages show run loops of their own); nothing when the receiver is gone by then.
template <typename Handler>
void QueueAnswer(QObject* receiver, const FeedbackParam* param, Handler handler) {
    if (param == nullptr) {
        return;
    }
    QMetaObject::invokeMethod(
        receiver, [handler, error = param->Error, text = param->Text] { handler(error, text); },
        Qt::QueuedConnection);
}

}  // namespace clientRegister
