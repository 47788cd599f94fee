// A one-line edit drawn over a frame picture (a focus frame while hovered or focused) with an icon
// on its left; white text between left and right margins.
#pragma once

#include <QLineEdit>
#include <QRect>
#include <QString>

class CPngEdit : public QLineEdit {
public:
    explicit CPngEdit(QWidget* parent = nullptr);

    // Frame, focus frame and icon. The margins become 60; an icon narrower than 60 pixels sits
    // with its right edge at x 35, centred vertically in the frame.
    void SetImages(const QString& frame, const QString& focusFrame, const QString& icon);
    // The text font ("宋体", 16 pixels) and the text area: the margins left and right, the text
    // line centred vertically.
    void SetupTextArea();

    int Margin() const { return margin_; }
    const QRect& IconRect() const { return icon_rect_; }
    const QRect& TextArea() const { return text_area_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString images_[3];
    bool hover_ = false;
    bool focused_ = false;
    int margin_ = 30;
    QRect icon_rect_;
    QRect text_area_;
};
