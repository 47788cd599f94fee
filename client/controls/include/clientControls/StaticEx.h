// A transparent text: the parent's background shows through, and a new text repaints the parent's
// area under it so that the old text disappears.
#pragma once

#include <QLabel>

class CStaticEx : public QLabel {
public:
    explicit CStaticEx(QWidget* parent = nullptr);
    void SetWindowText(const QString& text);
};
