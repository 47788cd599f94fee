#include "clientControls/StaticEx.h"

#include "clientControls/PngPaint.h"

CStaticEx::CStaticEx(QWidget* parent) : QLabel(parent) {
    setAutoFillBackground(false);
}

void CStaticEx::SetWindowText(const QString& text) {
    InvalidateParentArea(this);
    setText(text);
}
